// The names that a run's list goes by: the path that stands for standard input, and the names
// that messages and the JSON summary give the list.
#pragma once

#include <string>
#include <string_view>

// The path that names standard input.
inline constexpr const char* kStandardInputPath = "-";

// Returns the name that messages give the list at `path`: "standard input" (translated) for "-",
// otherwise the path as given.
std::string listName(std::string_view path);

// Returns the name that the JSON summary gives the list at `path`: as listName(), but never
// translated, so that scripts read the same in every language.
std::string listNameInJson(std::string_view path);
