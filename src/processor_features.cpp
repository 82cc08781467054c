/*
 * Finds out which instruction-set features the processor reports and which wide registers the
 * operating system saves, and turns such a set into readable text. On x86 the answer comes from
 * CPUID leaves 1 and 7 and from XCR0; elsewhere the set is empty. The processor's features and the
 * system's support are recorded separately, so a caller that wants to run AVX code has to test for
 * both.
 */
#include "processor_features.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// The order here is the order in which featureNames() lists them; a feature without an entry is
// left out of that text.
constexpr struct {
  Feature feature;
  const char* name;
} kNames[] = {
    {Feature::kMmx, "mmx"},
    {Feature::kSse, "sse"},
    {Feature::kSse2, "sse2"},
    {Feature::kSse3, "sse3"},
    {Feature::kSsse3, "ssse3"},
    {Feature::kSse41, "sse4.1"},
    {Feature::kSse42, "sse4.2"},
    {Feature::kPopcnt, "popcnt"},
    {Feature::kXsave, "xsave"},
    {Feature::kAvx, "avx"},
    {Feature::kAvx2, "avx2"},
    {Feature::kBmi1, "bmi1"},
    {Feature::kAvx512f, "avx512f"},
    {Feature::kAvx512bw, "avx512bw"},
    {Feature::kAvx512vbmi2, "avx512vbmi2"},
    {Feature::kFma, "fma"},
    {Feature::kF16c, "f16c"},
    {Feature::kSystemSavesYmm, "system support for the 256-bit registers"},
    {Feature::kSystemSavesZmm, "system support for the 512-bit registers"},
};

#if defined(__i386__) || defined(__x86_64__)

// A bit of a CPUID register, and the feature it reports.
struct CpuidBit {
  unsigned bit;
  Feature feature;
};

// Bit numbers must be below 32, since a wider shift of the register is undefined.
void addBits(FeatureSet& set, unsigned reg, std::initializer_list<CpuidBit> bits) {
  for (const CpuidBit& entry : bits) {
    if ((reg >> entry.bit) & 1u) set = set | entry.feature;
  }
}

// The state components that the system saves (XCR0); only to be asked when CPUID says OSXSAVE.
std::uint64_t savedStateComponents() {
  // XGETBV raises an invalid-opcode fault unless the system has enabled it. The high half is
  // widened before the shift because shifting a 32-bit value by 32 is undefined.
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (std::uint64_t{high} << 32) | low;
}

FeatureSet readFeatures() {
  FeatureSet set;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return set;  // no CPUID at all
  addBits(set, edx, {{23, Feature::kMmx}, {25, Feature::kSse}, {26, Feature::kSse2}});
  addBits(set, ecx,
          {{0, Feature::kSse3},
           {9, Feature::kSsse3},
           {19, Feature::kSse41},
           {20, Feature::kSse42},
           {23, Feature::kPopcnt},
           {12, Feature::kFma},
           {26, Feature::kXsave},
           {28, Feature::kAvx},
           {29, Feature::kF16c}});
  constexpr unsigned kOsxsave = 1u << 27;
  // This must come before the leaf 7 query, which overwrites ecx.
  if ((ecx & kOsxsave) != 0) {
    const std::uint64_t saved = savedStateComponents();
    constexpr std::uint64_t kYmm = 0x6;   // SSE and AVX state
    constexpr std::uint64_t kZmm = 0xe0;  // opmask, upper halves of ZMM0-15, ZMM16-31
    // Every bit of a mask has to be set, not just one. With saved = 0x7 only the YMM feature is
    // added; with 0xe7 both are.
    if ((saved & kYmm) == kYmm) {
      set = set | Feature::kSystemSavesYmm;
      if ((saved & kZmm) == kZmm) set = set | Feature::kSystemSavesZmm;
    }
  }
  // Returns 0 when the processor has no leaf 7; the set then keeps what leaf 1 gave.
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
    addBits(set, ebx,
            {{3, Feature::kBmi1},
             {5, Feature::kAvx2},
             {16, Feature::kAvx512f},
             {30, Feature::kAvx512bw}});
    addBits(set, ecx, {{6, Feature::kAvx512vbmi2}});
  }
  return set;
}

#else

FeatureSet readFeatures() { return {}; }

#endif

}  // namespace

// CPUID is read on the first call only; initialization of a local static is thread-safe, so
// concurrent first callers wait for one result.
FeatureSet featuresOfThisProcessor() {
  static const FeatureSet features = readFeatures();
  return features;
}

std::string featureNames(FeatureSet set) {
  std::string names;
  for (const auto& entry : kNames) {
    if (!set.holds(entry.feature)) continue;
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}
