#include "classifier.hpp"

#include <algorithm>

namespace {

constexpr std::size_t kValueDigits = 32;

// Counts `liczba`, the numeral at position `result.classified`, into `result`.
void tally(Classification& result, const Numeral& liczba) {
  const std::uint64_t position = result.classified++;
  const std::int32_t value = liczba.value;
  result.even += value % 2 == 0 ? 1 : 0;  // counted without branches: the tests are random
  result.divisible_by_8 += value % 8 == 0 ? 1 : 0;
  result.pdpnkt1 += liczba.more_zeros ? 1 : 0;
  result.holding_other_bytes += liczba.other_bytes ? 1 : 0;
  result.longer_than_32 += liczba.text.size() > kValueDigits ? 1 : 0;
  if (position == 0 || value < result.minn) {
    result.minn = value;
    result.minnn = position;
    result.smallest_numeral = NumeralExcerpt::of(liczba.text);
  }
  if (position == 0 || value > result.maxx) {
    result.maxx = value;
    result.maxxx = position;
    result.largest_numeral = NumeralExcerpt::of(liczba.text);
  }
}

// Notes where the first byte other than a binary digit stands, once `liczba` holds one.
void noteOtherByte(Classification& result, const NumeralScanner& jhwh, const Numeral& liczba) {
  if (!liczba.other_bytes || result.first_other_byte) return;
  const auto other = std::find_if(liczba.text.begin(), liczba.text.end(),
                                  [](char c) { return c != '0' && c != '1'; });
  result.first_other_byte = OtherByte{static_cast<unsigned char>(*other), result.classified,
                                      jhwh.placeOfFirstOtherByte(liczba)};
}

}  // namespace

NumeralExcerpt NumeralExcerpt::of(std::string_view numeral) {
  NumeralExcerpt excerpt;
  excerpt.length = numeral.size();
  if (numeral.size() <= 2 * kExcerptBytes) {
    excerpt.head = numeral;
  } else {
    excerpt.head = numeral.substr(0, kExcerptBytes);
    excerpt.tail = numeral.substr(numeral.size() - kExcerptBytes);
  }
  return excerpt;
}

Classification classify(NumeralScanner& jhwh, BufferedWriter& przez2, BufferedWriter& przez8,
                        std::optional<std::uint64_t> limit) {
  Classification result;
  while (!limit || result.classified < *limit) {
    const Numeral liczba = jhwh.next();
    if (liczba.text.empty()) return result;
    static_assert(BufferedWriter::kQuickCopy <= kBlockPadding);
    przez8.writeLineWhen(liczba.value % 8 == 0, liczba.text, liczba.padded);
    przez2.writeLineWhen(liczba.value % 2 == 0, liczba.text, liczba.padded);
    noteOtherByte(result, jhwh, liczba);
    tally(result, liczba);
  }
  result.list_goes_on = !jhwh.atEnd();
  return result;
}
