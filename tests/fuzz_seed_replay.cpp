// Runs the fuzzer's check on each input file named, once with each scan path this processor has,
// read once and read as a file that can be read again, without libFuzzer: so that the seeds are
// tested by every build, on every machine. Exits with a message at the first file it can't read;
// the check itself aborts at the first difference.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "scan/scan_paths.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.good() && !file.eof()) {
      std::fprintf(stderr, "%s: can't be read\n", argv[i]);
      return 1;
    }
    // The second byte chooses the scan path among those of this processor, and with its top bit
    // a list that can be read again.
    const std::size_t paths = scanPathsOfThisProcessor().size();
    for (std::size_t path = 0; path < paths && input.size() >= 2; ++path) {
      for (const unsigned rewindable : {0u, 128u}) {
        input[1] = static_cast<char>(path | rewindable);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
      }
    }
    std::printf("%s: as the reference, on %zu scan paths, read once and again\n", argv[i], paths);
  }
  return 0;
}
