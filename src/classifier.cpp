#include "classifier.hpp"

namespace {

// Counts `liczba`, the numeral at position `result.classified`, into `result`.
void tally(Classification& result, const Numeral& liczba) {
  const std::uint64_t position = result.classified++;
  const std::int32_t value = liczba.value;
  result.even += value % 2 == 0 ? 1 : 0;  // counted without branches: the tests are random
  result.divisible_by_8 += value % 8 == 0 ? 1 : 0;
  result.pdpnkt1 += liczba.more_zeros ? 1 : 0;
  if (position == 0 || value < result.minn) {
    result.minn = value;
    result.minnn = position;
    result.smallest_numeral = shortened(liczba.text);
  }
  if (position == 0 || value > result.maxx) {
    result.maxx = value;
    result.maxxx = position;
    result.largest_numeral = shortened(liczba.text);
  }
}

}  // namespace

std::string shortened(std::string_view numeral, std::size_t width) {
  if (numeral.size() <= width) return std::string(numeral);
  constexpr std::string_view kGap = "...";
  const std::size_t tail = (width - kGap.size()) / 2;
  const std::size_t head = width - kGap.size() - tail;
  return std::string(numeral.substr(0, head)) + std::string(kGap) +
         std::string(numeral.substr(numeral.size() - tail));
}

Classification classify(NumeralScanner& jhwh, BufferedWriter& przez2, BufferedWriter& przez8,
                        std::uint64_t limit) {
  Classification result;
  while (result.classified < limit) {
    const Numeral liczba = jhwh.next();
    if (liczba.text.empty()) return result;
    if (liczba.value % 8 == 0) przez8.writeLine(liczba.text);
    if (liczba.value % 2 == 0) przez2.writeLine(liczba.text);
    tally(result, liczba);
  }
  result.list_goes_on = !jhwh.atEnd();
  return result;
}
