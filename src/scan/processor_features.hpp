// The instruction-set features of an x86 processor that the program's scan paths are built for,
// and which of them this processor and its operating system offer.
#pragma once

#include <cstdint>
#include <string>

// One feature: an instruction-set extension, or the system's saving of the wide registers.
enum class Feature : std::uint32_t {
  kMmx = 1u << 0,
  kSse = 1u << 1,
  kSse2 = 1u << 2,
  kSse3 = 1u << 3,
  kSsse3 = 1u << 4,
  kSse41 = 1u << 5,
  kSse42 = 1u << 6,
  kPopcnt = 1u << 7,
  kXsave = 1u << 8,
  kAvx = 1u << 9,
  kAvx2 = 1u << 10,
  kBmi1 = 1u << 11,
  kAvx512f = 1u << 12,
  kAvx512bw = 1u << 13,
  kAvx512vbmi2 = 1u << 14,
  kFma = 1u << 15,
  kF16c = 1u << 16,
  kSystemSavesYmm = 1u << 17,  // the operating system keeps the 256-bit registers across switches
  kSystemSavesZmm = 1u << 18,  // ... and the 512-bit ones and the mask registers
};

// A set of features, a plain value.
struct FeatureSet {
  std::uint32_t bits = 0;

  constexpr FeatureSet() = default;
  constexpr FeatureSet(Feature feature) : bits(static_cast<std::uint32_t>(feature)) {}  // NOLINT

  // Returns true when every feature of `other` is in this set.
  constexpr bool holds(FeatureSet other) const { return (bits & other.bits) == other.bits; }

  constexpr FeatureSet operator|(FeatureSet other) const { return fromBits(bits | other.bits); }
  // Returns the features of this set that are not in `other`.
  constexpr FeatureSet without(FeatureSet other) const { return fromBits(bits & ~other.bits); }
  bool operator==(const FeatureSet&) const = default;

  static constexpr FeatureSet fromBits(std::uint32_t bits) {
    FeatureSet set;
    set.bits = bits;
    return set;
  }
};

constexpr FeatureSet operator|(Feature a, Feature b) { return FeatureSet(a) | FeatureSet(b); }

// What an x86 processor reports of its features (CPUID leaves 1 and 7, subleaf 0) and what its
// operating system saves (XCR0, read by XGETBV), as registers; 0 where it has no such leaf.
struct CpuidReport {
  std::uint32_t leaf1_ecx = 0;
  std::uint32_t leaf1_edx = 0;
  std::uint32_t leaf7_ebx = 0;
  std::uint32_t leaf7_ecx = 0;
  std::uint64_t saved_state = 0;  // read only when leaf 1 says OSXSAVE
};

// The bit of CPUID leaf 1's ECX that says the system has enabled XGETBV.
inline constexpr std::uint32_t kOsxsave = 1u << 27;

// Returns the features that `report` says the processor has and its system enables.
FeatureSet decodeFeatures(const CpuidReport& report);

// Returns the features that this processor reports and its operating system enables (CPUID and
// XGETBV); an empty set on processors other than x86. The same for the whole run.
FeatureSet featuresOfThisProcessor();

// Returns the names of the features of `set`, lower case as compilers name them ("avx2",
// "bmi1", ...), separated by ", ".
std::string featureNames(FeatureSet set);
