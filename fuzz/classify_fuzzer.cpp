// Feeds arbitrary bytes to the classification as a list and compares every output in full with
// what the plain reference functions give: przez2 and przez8 as filtering the list with
// naDziesietny gives them, both extremes, every count, and the place of the first byte other
// than a binary digit, found by a plain walk over the list; and with what the reference scan path
// gives, to the last byte of every excerpt.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "classification/buffered_writer.hpp"
#include "classification/classifier.hpp"
#include "classification/list_reader.hpp"
#include "memory_streams.hpp"
#include "numerals/binary_numerals.hpp"
#include "platform/platform.hpp"
#include "scan/block_scan.hpp"
#include "text/display_text.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// A numeral of the list, and its first byte other than a binary digit and where it stands.
struct Reference {
  std::string text;
  TextPlace other_place;     // line 0: none
  std::size_t other_at = 0;  // where in the text its first other byte stands
};

// The list's numerals, split the plain way, after a byte-order mark at the start.
std::vector<Reference> numeralsOf(std::string_view list) {
  if (list.substr(0, 3) == "\xef\xbb\xbf") list.remove_prefix(3);
  std::vector<Reference> numerals;
  std::string current;
  TextPlace place;
  TextPlace other{0, 0};
  std::size_t other_at = 0;
  for (const char c : list) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!current.empty()) numerals.push_back({current, other, other_at});
      current.clear();
      other = {0, 0};
    } else {
      if (c != '0' && c != '1' && other.line == 0) {
        other = place;
        other_at = current.size();
      }
      current += c;
    }
    place = c == '\n' ? TextPlace{place.line + 1, 1} : TextPlace{place.line, place.column + 1};
  }
  if (!current.empty()) numerals.push_back({current, other, other_at});
  return numerals;
}

// The content of a result file holding `lines`.
std::string resultLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text.append(line).append(platform::kLineEnd);
  return text;
}

void requireExcerptOf(const NumeralExcerpt& excerpt, const std::string& numeral) {
  require(excerpt.length == numeral.size());
  require(std::string_view(numeral).starts_with(excerpt.head));
  require(std::string_view(numeral).ends_with(excerpt.tail));
}

// What the reference classification of a list finds.
struct Expected {
  std::uint64_t classified = 0, more_zeros = 0, longer_than_32 = 0, holding_other_bytes = 0;
  std::int32_t smallest = 0, largest = 0;
  std::uint64_t smallest_position = 0, largest_position = 0;
  std::vector<OtherByte> first_other_bytes;
};

// Checks `result` and the two result files against the reference classification of `numerals`.
void requireReference(const Classification& result, const std::string& przez2,
                      const std::string& przez8, const std::vector<Reference>& numerals) {
  std::vector<std::string> even, by_8;
  Expected expected;
  for (const auto& numeral : numerals) {
    const std::int32_t value = naDziesietny(numeral.text);
    if (value % 2 == 0) even.push_back(numeral.text);
    if (value % 8 == 0) by_8.push_back(numeral.text);
    const std::uint64_t position = expected.classified++;
    if (position == 0 || value < expected.smallest) {
      expected.smallest = value;
      expected.smallest_position = position;
    }
    if (position == 0 || value > expected.largest) {
      expected.largest = value;
      expected.largest_position = position;
    }
    expected.more_zeros += czyWiecej(numeral.text) ? 1 : 0;
    expected.longer_than_32 += numeral.text.size() > 32 ? 1 : 0;
    if (numeral.other_place.line == 0) continue;
    ++expected.holding_other_bytes;
    if (expected.first_other_bytes.size() < kNotedOtherNumerals) {
      expected.first_other_bytes.push_back(
          {std::string(characterAt(numeral.text, numeral.other_at)), position,
           numeral.other_place});
    }
  }
  const Tally& tally = result.tally;
  require(przez2 == resultLines(even) && przez8 == resultLines(by_8));
  require(tally.classified == expected.classified && tally.even == even.size() &&
          tally.divisible_by_8 == by_8.size() && tally.more_zeros == expected.more_zeros &&
          tally.longer_than_32 == expected.longer_than_32 &&
          tally.holding_other_bytes == expected.holding_other_bytes);
  require(result.first_other_bytes == expected.first_other_bytes);
  if (numerals.empty()) return;
  require(tally.smallest == expected.smallest &&
          result.smallest.position == expected.smallest_position);
  require(tally.largest == expected.largest &&
          result.largest.position == expected.largest_position);
  requireExcerptOf(result.smallest.numeral, numerals[result.smallest.position].text);
  requireExcerptOf(result.largest.numeral, numerals[result.largest.position].text);
}

// A classification of a list, and what it wrote to each result.
struct Outcome {
  Classification result;
  std::string przez2, przez8;
};

Outcome classifyList(std::string_view list, bool rewindable, std::size_t block_size,
                     std::size_t writer_capacity, ScanPath path) {
  StringSource source(list, rewindable);
  ListReader reader(source, block_size, BlockScan(path));
  StringSink przez2_sink, przez8_sink;
  BufferedWriter przez2(przez2_sink, writer_capacity), przez8(przez8_sink, writer_capacity);
  Outcome outcome{classify(reader, przez2, przez8, std::nullopt, platform::kLineEnd), {}, {}};
  przez2.finish();
  przez8.finish();
  outcome.przez2 = przez2_sink.bytes();
  outcome.przez8 = przez8_sink.bytes();
  return outcome;
}

}  // namespace

// The first byte chooses how the list is read: bits 0 to 5 a size, bit 6 writers of the
// default size rather than the smallest the block allows, bit 7 blocks of 1 to 64 KiB, of
// several batches, rather than small blocks that split numerals across them. The second chooses
// the scan path with its low 7 bits, and with its top bit a list that can be read again, as a
// file can, rather than one read once, as a pipe is.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t size_choice = data[0] & 63;
  const std::size_t block_size = (data[0] & 128) != 0 ? 1024 * (1 + size_choice) : 1 + size_choice;
  const std::size_t writer_capacity =
      (data[0] & 64) != 0 ? BufferedWriter::kDefaultCapacity : lineRoomFor(block_size + 1);
  const std::vector<ScanPath> paths = scanPathsOfThisProcessor();
  const ScanPath path = paths[(data[1] & 127) % paths.size()];
  const bool rewindable = (data[1] & 128) != 0;
  const std::string_view list(reinterpret_cast<const char*>(data) + 2, size - 2);

  const Outcome outcome = classifyList(list, rewindable, block_size, writer_capacity, path);
  requireReference(outcome.result, outcome.przez2, outcome.przez8, numeralsOf(list));
  // And all of it, the excerpts and places too, as the reference scan path gives it.
  const Outcome reference =
      classifyList(list, false, block_size, writer_capacity, ScanPath::kReference);
  require(outcome.result == reference.result && outcome.przez2 == reference.przez2 &&
          outcome.przez8 == reference.przez8);
  return 0;
}
