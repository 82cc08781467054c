#include "classifier.hpp"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint64_t kValueDigits = 32;  // the digits a value is read from

// Copies the figures of `tally` into `result`.
void copyFigures(const Tally& tally, Classification& result) {
  result.classified = tally.classified;
  result.even = tally.even;
  result.divisible_by_8 = tally.divisible_by_8;
  result.pdpnkt1 = tally.more_zeros;
  result.holding_other_bytes = tally.other_bytes;
  result.longer_than_32 = tally.longer_than_32;
  if (tally.classified == 0) return;
  result.minn = static_cast<std::int32_t>(tally.smallest);
  result.maxx = static_cast<std::int32_t>(tally.largest);
}

// Notes the numeral of `text` at `position` as the smallest, the largest, or one of the first to
// hold other bytes, as `note` says.
enum class Note { kSmallest, kLargest, kHoldingOtherBytes };
void noteNumeral(Classification& result, Note note, std::uint64_t position, std::string_view text,
                 const NumeralScanner& jhwh) {
  switch (note) {
    case Note::kSmallest:
      result.minnn = position;
      result.smallest_numeral = jhwh.excerptOf(text);
      return;
    case Note::kLargest:
      result.maxxx = position;
      result.largest_numeral = jhwh.excerptOf(text);
      return;
    case Note::kHoldingOtherBytes:
      const NumeralScanner::OtherByteAt other = jhwh.firstOtherByte(text);
      result.first_other_bytes.push_back({other.byte, position, other.place});
      return;
  }
}

// Counts `liczba`, given whole or as its last piece, into `tally`, and notes it in `result`
// where it stands out.
void count(Tally& tally, Classification& result, const NumeralScanner& jhwh,
           const Numeral& liczba) {
  const std::uint64_t position = tally.classified++;
  tally.even += liczba.value % 2 == 0 ? 1 : 0;
  tally.divisible_by_8 += liczba.value % 8 == 0 ? 1 : 0;
  tally.more_zeros += liczba.more_zeros ? 1 : 0;
  tally.longer_than_32 += liczba.length > kValueDigits ? 1 : 0;
  if (liczba.value < tally.smallest) {
    tally.smallest = liczba.value;
    noteNumeral(result, Note::kSmallest, position, liczba.text, jhwh);
  }
  if (liczba.value > tally.largest) {
    tally.largest = liczba.value;
    noteNumeral(result, Note::kLargest, position, liczba.text, jhwh);
  }
  if (liczba.other_bytes && tally.other_bytes++ < kNotedOtherNumerals) {
    noteNumeral(result, Note::kHoldingOtherBytes, position, liczba.text, jhwh);
  }
}

// Notes in `result` the numerals of `stretch` that `finds` tells of.
void noteFinds(Classification& result, const StretchFinds& finds, std::string_view stretch,
               const NumeralScanner& jhwh) {
  const auto note = [&](Note what, const NoteworthyNumeral& numeral) {
    if (!numeral.found) return;
    noteNumeral(result, what, numeral.position, stretch.substr(numeral.start, numeral.length),
                jhwh);
  };
  note(Note::kSmallest, finds.smallest);
  note(Note::kLargest, finds.largest);
  for (std::size_t i = 0; i < finds.holding_other_count; ++i) {
    note(Note::kHoldingOtherBytes, finds.holding_other_bytes[i]);
  }
}

// Classifies the numerals of `stretch` in one go, at most `most` of them and as many as the
// writers have room for, and skips them in `jhwh`; returns false when it got nowhere, as when
// the stretch is one numeral, which may go on past it. Its last numeral is left for next(), which
// finds where it ends.
bool classifyInOneGo(NumeralScanner& jhwh, std::string_view stretch, BufferedWriter& przez2,
                     BufferedWriter& przez8, std::uint64_t most, Tally& tally,
                     Classification& result) {
  const std::size_t wanted = lineRoomFor(stretch.size());
  LineOutputs out{przez2.space(wanted), przez8.space(wanted)};
  const std::size_t room = std::min(przez2.room(), przez8.room());
  if (room < wanted) {  // a writer smaller than the block: only part of the stretch fits
    const std::size_t fits = room > lineRoomFor(0) ? (room - lineRoomFor(0)) / 2 : 0;
    stretch = stretch.substr(0, fits);
  }
  StretchFinds finds;
  const std::size_t done =
      classifyStretch(jhwh.path(), stretch.data(), stretch.size(), most, tally, finds, out);
  przez2.commit(out.przez2);
  przez8.commit(out.przez8);
  noteFinds(result, finds, stretch, jhwh);
  jhwh.skip(done);
  return done > 0;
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
  Tally tally;
  while (!limit || tally.classified < *limit) {
    const std::uint64_t most = limit ? *limit - tally.classified : UINT64_MAX;
    const std::string_view stretch = jhwh.stretchAhead();
    if (!stretch.empty() && classifyInOneGo(jhwh, stretch, przez2, przez8, most, tally, result)) {
      continue;
    }
    // The numeral that runs to the end of the block, given whole or in pieces.
    Numeral liczba = jhwh.next();
    if (liczba.length == 0) break;
    if (liczba.continues) {
      liczba = classifyInPieces(jhwh, przez2, przez8, liczba);
    } else {
      if (liczba.value % 2 == 0) przez2.writeLine(liczba.text);
      if (liczba.value % 8 == 0) przez8.writeLine(liczba.text);
    }
    count(tally, result, jhwh, liczba);
  }
  copyFigures(tally, result);
  result.list_goes_on = limit && tally.classified == *limit && !jhwh.atEnd();
  return result;
}
