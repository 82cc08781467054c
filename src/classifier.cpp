#include "classifier.hpp"

namespace {

constexpr std::uint64_t kValueDigits = 32;

// Counts `liczba`, the numeral at position `result.classified`, into `result`.
void tally(Classification& result, const NumeralScanner& jhwh, const Numeral& liczba) {
  const std::uint64_t position = result.classified++;
  const std::int32_t value = liczba.value;
  result.even += value % 2 == 0 ? 1 : 0;  // counted without branches: the tests are random
  result.divisible_by_8 += value % 8 == 0 ? 1 : 0;
  result.pdpnkt1 += liczba.more_zeros ? 1 : 0;
  result.holding_other_bytes += liczba.other_bytes ? 1 : 0;
  result.longer_than_32 += liczba.length > kValueDigits ? 1 : 0;
  if (position == 0 || value < result.minn) {
    result.minn = value;
    result.minnn = position;
    result.smallest_numeral = jhwh.excerptOf(liczba);
  }
  if (position == 0 || value > result.maxx) {
    result.maxx = value;
    result.maxxx = position;
    result.largest_numeral = jhwh.excerptOf(liczba);
  }
}

// Notes where the first byte other than a binary digit stands, once `liczba` holds one.
void noteOtherByte(Classification& result, const NumeralScanner& jhwh, const Numeral& liczba) {
  if (!liczba.other_bytes || result.first_other_byte) return;
  const NumeralScanner::OtherByteAt other = jhwh.firstOtherByte(liczba);
  result.first_other_byte = OtherByte{other.byte, result.classified, other.place};
}

// Ends a line written to `writer` since `start`: keeps it with a line end, or drops it.
void keepLineOrDrop(BufferedWriter& writer, std::uint64_t start, bool keep) {
  if (keep) {
    writer.write(platform::kLineEnd);
  } else {
    writer.truncate(start);
  }
}

// Writes the numeral that `first` begins, given in pieces, to both writers as it comes, and
// drops it again from those where its value does not belong; returns its last piece.
Numeral classifyInPieces(NumeralScanner& jhwh, BufferedWriter& przez2, BufferedWriter& przez8,
                         Numeral first) {
  const std::uint64_t przez2_start = przez2.written();
  const std::uint64_t przez8_start = przez8.written();
  Numeral liczba = first;
  for (;; liczba = jhwh.next()) {
    przez2.write(liczba.text);
    przez8.write(liczba.text);
    if (!liczba.continues) break;
  }
  keepLineOrDrop(przez2, przez2_start, liczba.value % 2 == 0);
  keepLineOrDrop(przez8, przez8_start, liczba.value % 8 == 0);
  return liczba;
}

}  // namespace

Classification classify(NumeralScanner& jhwh, BufferedWriter& przez2, BufferedWriter& przez8,
                        std::optional<std::uint64_t> limit) {
  Classification result;
  while (!limit || result.classified < *limit) {
    Numeral liczba = jhwh.next();
    if (liczba.length == 0) return result;
    if (liczba.continues) {
      liczba = classifyInPieces(jhwh, przez2, przez8, liczba);
    } else {
      static_assert(BufferedWriter::kQuickCopy <= kBlockPadding);
      przez8.writeLineWhen(liczba.value % 8 == 0, liczba.text, liczba.padded);
      przez2.writeLineWhen(liczba.value % 2 == 0, liczba.text, liczba.padded);
    }
    noteOtherByte(result, jhwh, liczba);
    tally(result, jhwh, liczba);
  }
  result.list_goes_on = !jhwh.atEnd();
  return result;
}
