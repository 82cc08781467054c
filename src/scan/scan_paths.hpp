// The scan paths, each with the compiler flags that its file is built with and the
// features it needs, and the choice of one for a run.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "scan/processor_features.hpp"

// The scan paths, from the slowest: the reference, byte by byte, which every other must agree
// with; the plain path, portable and word at a time; and those of x86 processors' vectors.
enum class ScanPath { kReference, kPlain, kSse2, kAvx2, kAvx512 };

// A scan path: the name that KLASYFIKATOR_SCAN takes, the file that holds its code, the
// flags that file is built with (CMakeLists.txt reads them from the table below), and what the
// processor and the system must offer before any of that code runs: every feature the flags
// enable, which the file itself checks as it is compiled.
struct ScanPathTarget {
  ScanPath path;
  const char* name;
  // Under src/scan/; nullptr for the reference and the plain path, built as the rest of the
  // program.
  const char* source;
  const char* flags;
  FeatureSet needs;
};

namespace scan_path_needs {
inline constexpr FeatureSet kSse2 = Feature::kMmx | Feature::kSse | Feature::kSse2;
inline constexpr FeatureSet kAvx2 = kSse2 | Feature::kSse3 | Feature::kSsse3 | Feature::kSse41 |
                                    Feature::kSse42 | Feature::kPopcnt | Feature::kXsave |
                                    Feature::kAvx | Feature::kAvx2 | Feature::kBmi1 |
                                    Feature::kSystemSavesYmm;
// clang's -mavx512f takes in FMA and F16C, which every processor with AVX-512 has.
inline constexpr FeatureSet kAvx512 = kAvx2 | Feature::kFma | Feature::kF16c | Feature::kAvx512f |
                                      Feature::kAvx512bw | Feature::kAvx512vbmi2 |
                                      Feature::kSystemSavesZmm;
}  // namespace scan_path_needs

// clang-format off
inline constexpr ScanPathTarget kScanPathTargets[] = {
  {ScanPath::kReference, "reference", nullptr, "", {}},
  {ScanPath::kPlain,  "plain",  nullptr, "", {}},
  {ScanPath::kSse2,   "sse2",   "block_scan_sse2.cpp",   "-msse2", scan_path_needs::kSse2},
  {ScanPath::kAvx2,   "avx2",   "block_scan_avx2.cpp",   "-mavx2 -mbmi -mpopcnt",
   scan_path_needs::kAvx2},
  {ScanPath::kAvx512, "avx512", "block_scan_avx512.cpp",
   "-mavx512f -mavx512bw -mavx512vbmi2 -mbmi -mpopcnt", scan_path_needs::kAvx512},
};
// clang-format on

// Returns the entry of `path` in kScanPathTargets.
constexpr const ScanPathTarget& targetOf(ScanPath path) {
  return kScanPathTargets[static_cast<int>(path)];
}

// Returns the name of `path`: "reference", "plain", "sse2", "avx2" or "avx512".
inline const char* scanPathName(ScanPath path) { return targetOf(path).name; }

// Whether this program holds the code of `path`: the reference and the plain path always, the
// others where it is built for x86.
bool isBuilt(ScanPath path);

// Returns the scan paths built in that a processor with `features` can take, kReference first.
std::vector<ScanPath> scanPathsFor(FeatureSet features);

// Returns the scan paths this processor can take, kReference first.
std::vector<ScanPath> scanPathsOfThisProcessor();

// A scan path asked for that can't be had: its message says why.
class ScanPathError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Returns the scan path to take on a processor with `features`: the fastest when `asked` (the
// value of KLASYFIKATOR_SCAN) is absent or empty, otherwise the one it names. Throws
// ScanPathError when it names no scan path, one not built in, or one whose needs `features`
// lack.
ScanPath chooseScanPath(const std::optional<std::string>& asked, FeatureSet features);
