// The reference scan path: the scan written byte by byte, as plainly as the numeral operations,
// with the numeral operations themselves and the rules of countNumeral(). It is the statement of
// what every other path must give; the tests, the fuzzer and CI hold each of them to it.
#include <algorithm>
#include <string_view>

#include "numerals/binary_numerals.hpp"
#include "scan/block_scan_kernel.hpp"

namespace {

bool isWhitespace(char c) { return kWhitespace.find(c) != std::string_view::npos; }

std::size_t leadingText(const char* bytes, std::size_t size) {
  return static_cast<std::size_t>(std::find_if(bytes, bytes + size, isWhitespace) - bytes);
}

std::uint64_t lineFeeds(const char* bytes, std::size_t size) {
  return static_cast<std::uint64_t>(std::count(bytes, bytes + size, '\n'));
}

// Writes `numeral` and `line_end` at `to`; returns where the next line goes.
char* writeLine(std::string_view numeral, std::string_view line_end, char* to) {
  to = std::copy(numeral.begin(), numeral.end(), to);
  return std::copy(line_end.begin(), line_end.end(), to);
}

// Classifies `stretch` numeral by numeral, as BlockScan::classifyStretch() promises.
std::size_t classifyStretch(const StretchToClassify& stretch, Tally& tally, StretchFinds& finds,
                            LineOutputs& out) {
  const std::string_view bytes(stretch.bytes, stretch.size);
  std::uint64_t most = stretch.most;
  std::size_t at = 0;
  while (most != 0) {
    const auto start = std::find_if_not(bytes.begin() + at, bytes.end(), isWhitespace);
    if (start == bytes.end()) return bytes.size();
    const auto end = std::find_if(start, bytes.end(), isWhitespace);
    at = static_cast<std::size_t>(start - bytes.begin());
    if (end == bytes.end() && !stretch.ends_list) return at;  // it may go on
    const std::string_view numeral(&*start, static_cast<std::size_t>(end - start));
    const auto zeros = static_cast<std::uint64_t>(std::count(start, end, '0'));
    const bool other = numeral.find_first_not_of("01") != std::string_view::npos;
    const NoteworthyNumeral here{true, tally.classified, at, numeral.size()};
    const KeptLine kept = countNumeral(tally, numeral.size(), zeros, other, naDziesietny(numeral),
                                       [&](Standout standout) { noteFind(finds, standout, here); });
    for (std::size_t result = 0; result < kLineResults; ++result) {
      if (kept.copies[result] == 1) {
        out.to[result] = writeLine(numeral, stretch.line_end, out.to[result]);
      }
    }
    at += numeral.size();
    --most;
  }
  return at;
}

}  // namespace

ScanFunctions referenceScanFunctions() { return {leadingText, lineFeeds, classifyStretch}; }
