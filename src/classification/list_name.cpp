/*
 * Gives "-" a fixed name, translated for messages but not for JSON, and returns a copy of other
 * paths unchanged.
 */
#include "classification/list_name.hpp"

#include "text/translation.hpp"

namespace {

constexpr const char* kStandardInputName = N_("standard input");

}  // namespace

std::string listName(std::string_view path) {
  return path == kStandardInputPath ? _(kStandardInputName) : std::string(path);
}

std::string listNameInJson(std::string_view path) {
  return path == kStandardInputPath ? kStandardInputName : std::string(path);
}
