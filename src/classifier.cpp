#include "classifier.hpp"

#include <string_view>

#include "binary_numerals.hpp"

namespace {

// Counts one numeral of value `value` at position `result.classified` into `result`.
void tally(Classification& result, std::string_view liczba, std::int32_t value) {
  const std::uint64_t position = result.classified++;
  if (value % 2 == 0) ++result.even;
  if (value % 8 == 0) ++result.divisible_by_8;
  if (czyWiecej(liczba)) ++result.pdpnkt1;
  if (position == 0 || value < result.minn) {
    result.minn = value;
    result.minnn = position;
    result.smallest_numeral = liczba;
  }
  if (position == 0 || value > result.maxx) {
    result.maxx = value;
    result.maxxx = position;
    result.largest_numeral = liczba;
  }
}

}  // namespace

Classification classify(NumeralScanner& jhwh, BufferedWriter& przez2, BufferedWriter& przez8,
                        std::uint64_t limit) {
  Classification result;
  while (result.classified < limit) {
    const std::string_view liczba = jhwh.next();
    if (liczba.empty()) return result;
    const std::int32_t value = naDziesietny(liczba);
    if (value % 8 == 0) przez8.writeLine(liczba);
    if (value % 2 == 0) przez2.writeLine(liczba);
    tally(result, liczba, value);
  }
  result.list_goes_on = !jhwh.atEnd();
  return result;
}
