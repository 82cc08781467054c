#include "classifier.hpp"

namespace {

constexpr std::uint64_t kValueDigits = 32;  // the digits a value is read from

// The figures a classification counts, kept apart from the rest of its result so that they can
// stay in registers.
struct Counts {
  std::uint64_t classified = 0;
  std::uint64_t even = 0;
  std::uint64_t divisible_by_8 = 0;
  std::uint64_t more_zeros = 0;
  std::uint64_t other_bytes = 0;
  std::uint64_t longer_than_32 = 0;

  // Counts `liczba` in, without branches: the tests are random on real lists.
  void add(const Numeral& liczba) {
    ++classified;
    even += liczba.value % 2 == 0 ? 1 : 0;
    divisible_by_8 += liczba.value % 8 == 0 ? 1 : 0;
    more_zeros += liczba.more_zeros ? 1 : 0;
    other_bytes += liczba.other_bytes ? 1 : 0;
    longer_than_32 += liczba.length > kValueDigits ? 1 : 0;
  }

  void copyTo(Classification& result) const {
    result.classified = classified;
    result.even = even;
    result.divisible_by_8 = divisible_by_8;
    result.pdpnkt1 = more_zeros;
    result.holding_other_bytes = other_bytes;
    result.longer_than_32 = longer_than_32;
  }
};

// Notes `liczba`, the numeral at `position`, as an extreme where it beats the one before.
void noteExtremes(Classification& result, std::uint64_t position, const NumeralScanner& jhwh,
                  const Numeral& liczba) {
  if (position == 0 || liczba.value < result.minn) {
    result.minn = liczba.value;
    result.minnn = position;
    result.smallest_numeral = jhwh.excerptOf(liczba);
  }
  if (position == 0 || liczba.value > result.maxx) {
    result.maxx = liczba.value;
    result.maxxx = position;
    result.largest_numeral = jhwh.excerptOf(liczba);
  }
}

// Notes where the first byte other than a binary digit stands, once `liczba` holds one.
void noteOtherByte(Classification& result, std::uint64_t position, const NumeralScanner& jhwh,
                   const Numeral& liczba) {
  if (!liczba.other_bytes || result.first_other_byte) return;
  const NumeralScanner::OtherByteAt other = jhwh.firstOtherByte(liczba);
  result.first_other_byte = OtherByte{other.byte, position, other.place};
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
  Counts counts;
  while (!limit || counts.classified < *limit) {
    Numeral liczba = jhwh.next();
    if (liczba.length == 0) break;
    if (liczba.continues) {
      liczba = classifyInPieces(jhwh, przez2, przez8, liczba);
    } else {
      static_assert(BufferedWriter::kQuickCopy <= kBlockPadding);
      przez8.writeLineWhen(liczba.value % 8 == 0, liczba.text, liczba.padded);
      przez2.writeLineWhen(liczba.value % 2 == 0, liczba.text, liczba.padded);
    }
    noteExtremes(result, counts.classified, jhwh, liczba);
    noteOtherByte(result, counts.classified, jhwh, liczba);
    counts.add(liczba);
  }
  counts.copyTo(result);
  result.list_goes_on = limit && counts.classified == *limit && !jhwh.atEnd();
  return result;
}
