// Feeds arbitrary bytes to the reader of runs' records, as they are or as lines that end in their
// right CRC-32 (so that the reader's checks past the checksums are reached), and checks that a
// record it calls usable lists what a run could have made: at least one result, each at most
// once and among the results, under the names scratch_names gives the token, and a placement
// with a flag for each result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "results/run_record.hpp"
#include "results/scratch_names.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view kToken = "0123456789abcdef";
const std::vector<std::filesystem::path> kResults = {"przez2.txt", "przez8.txt", "maxmin.txt"};

// The bytes as lines, each given its CRC-32: the first byte's low bit says whether to.
std::string recordFrom(std::string_view input) {
  if (input.empty() || (input[0] & 1) == 0) return std::string(input.substr(input.empty() ? 0 : 1));
  std::string record;
  input.remove_prefix(1);
  for (std::size_t end; !input.empty();
       input.remove_prefix(end == input.npos ? input.size() : end + 1)) {
    end = input.find('\n');
    record += recordLine(input.substr(0, end));
  }
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string record = recordFrom({reinterpret_cast<const char*>(data), size});
  const ParsedRecord parsed = parseRecord(record, kToken, kResults);
  if (parsed.kind != ParsedRecord::Kind::kUsable) return 0;
  const RecordContents& contents = parsed.contents;
  require(!contents.results.empty() && contents.results.size() <= kResults.size());
  for (std::size_t i = 0; i < contents.results.size(); ++i) {
    const RecordedResult& names = contents.results[i];
    bool known = false;
    for (const auto& result : kResults) known = known || names.result == result;
    require(known);
    for (std::size_t j = 0; j < i; ++j) require(contents.results[j].result != names.result);
    require(names.temporary == scratch_names::temporaryName(kToken, names.result));
    require(names.backup == scratch_names::backupName(kToken, names.result));
  }
  require(!contents.had_old || contents.had_old->size() == contents.results.size());
  require(!contents.undo || contents.had_old);
  // What it lists, written again, reads the same.
  require(parseRecord(recordHeader(contents.results), kToken, kResults).contents.results ==
          contents.results);
  return 0;
}
