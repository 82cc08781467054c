// Feeds arbitrary bytes to the classification as a list and checks what must always hold: the
// results hold numerals of the list in list order, every line of przez8 is also in przez2, and
// both positions name a numeral of the list with the smallest or the largest value.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "binary_numerals.hpp"
#include "byte_streams.hpp"
#include "classifier.hpp"
#include "numeral_scanner.hpp"
#include "platform.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// The list's numerals, split the plain way.
std::vector<std::string> numeralsOf(std::string_view list) {
  std::vector<std::string> numerals;
  std::string current;
  for (const char c : list) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!current.empty()) numerals.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) numerals.push_back(current);
  return numerals;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(platform::kLineEnd, start)) != std::string::npos;) {
    lines.push_back(text.substr(start, end - start));
    start = end + platform::kLineEnd.size();
  }
  require(start == text.size());
  return lines;
}

bool isSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  auto next = whole.begin();
  for (const auto& line : part) {
    next = std::find(next, whole.end(), line);
    if (next == whole.end()) return false;
    ++next;
  }
  return true;
}

void checkExtremes(const Classification& result, const std::vector<std::string>& numerals) {
  if (numerals.empty()) return require(result.classified == 0);
  std::vector<std::int32_t> values;
  for (const auto& numeral : numerals) values.push_back(naDziesietny(numeral));
  const auto smallest = std::min_element(values.begin(), values.end());
  const auto largest = std::max_element(values.begin(), values.end());
  require(result.minnn == static_cast<std::uint64_t>(smallest - values.begin()));
  require(result.maxxx == static_cast<std::uint64_t>(largest - values.begin()));
  require(result.minn == *smallest && result.maxx == *largest);
  const std::string& smallest = numerals[result.minnn];
  require(result.smallest_numeral.length == smallest.size());
  require(smallest.starts_with(result.smallest_numeral.head));
  require(smallest.ends_with(result.smallest_numeral.tail));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t block_size = 1 + data[0] % 64;  // small blocks split numerals across them
  const std::string_view list(reinterpret_cast<const char*>(data) + 1, size - 1);

  StringSource source(list);
  NumeralScanner jhwh(source, block_size);
  StringSink przez2_sink, przez8_sink;
  BufferedWriter przez2(przez2_sink, 16), przez8(przez8_sink, 16);
  const Classification result = classify(jhwh, przez2, przez8, std::nullopt);
  przez2.finish();
  przez8.finish();

  const std::vector<std::string> numerals = numeralsOf(list);
  const std::vector<std::string> even = linesOf(przez2_sink.bytes());
  const std::vector<std::string> by_8 = linesOf(przez8_sink.bytes());
  require(result.classified == numerals.size());
  require(result.even == even.size() && result.divisible_by_8 == by_8.size());
  require(isSubsequence(by_8, even) && isSubsequence(even, numerals));
  checkExtremes(result, numerals);
  return 0;
}
