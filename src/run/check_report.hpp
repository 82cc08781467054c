// What a check tells people: each folder's verdict as text, in the user's language, or as JSON.
#pragma once

#include <string>
#include <string_view>

#include "run/check_run.hpp"
#include "text/display_text.hpp"

// Returns the report of `report` as lines of text, each ending with '\n': each folder in a
// block, a line for each file (that it agrees, or where it first differs and how many lines
// differ, and what it holds besides its lines); a folder that agrees takes one line when several
// were checked. A last line sums up. Lines of the files are shown as escapedBytes() shows them,
// shortened to kShownNumeralWidth characters.
std::string checkReportText(const CheckReport& report, Letters letters = Letters::kEscaped);

// Returns the report of `report`, a check against the list named `list`, as one JSON object and
// a line end, its words untranslated.
std::string checkReportJson(const CheckReport& report, std::string_view list);
