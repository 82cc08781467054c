#include "report.hpp"

#include <iomanip>
#include <sstream>

namespace {

// Writes one summary line: the label, then `value` right-aligned in a column of its own.
template <typename Number>
void figureLine(std::ostringstream& out, std::string_view label, Number value) {
  out << std::left << std::setw(32) << label << std::right << std::setw(20) << value;
}

void extremeLine(std::ostringstream& out, std::string_view label, std::int32_t value,
                 std::uint64_t position, std::string_view numeral) {
  figureLine(out, label, value);
  out << "  at position " << position << ": " << numeral << '\n';
}

}  // namespace

std::string runNotice(const Classification& result, std::uint64_t limit, bool limit_is_default) {
  if (limit != kWholeList && result.classified < limit) {
    return "warning: found " + std::to_string(result.classified) + " of the " +
           std::to_string(limit) + " numerals expected";
  }
  if (limit_is_default && result.list_goes_on) {
    return "note: classified the first " + std::to_string(limit) +
           " numerals only; the list holds more (--all classifies every one)";
  }
  return {};
}

std::string summary(const Classification& result) {
  std::ostringstream out;
  figureLine(out, "numerals classified", result.classified);
  out << '\n';
  figureLine(out, "even value", result.even);
  out << '\n';
  figureLine(out, "value divisible by 8", result.divisible_by_8);
  out << '\n';
  extremeLine(out, "smallest value", result.minn, result.minnn, result.smallest_numeral);
  extremeLine(out, "largest value", result.maxx, result.maxxx, result.largest_numeral);
  figureLine(out, "more 0s than other characters", result.pdpnkt1);
  out << '\n';
  return out.str();
}
