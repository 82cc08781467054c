/*
 * Turns the processor's CPUID registers and the operating system's XCR0 into a FeatureSet, and a
 * FeatureSet into text. readFeatures() only gathers registers into a CpuidReport; decodeFeatures()
 * interprets them without touching the hardware, so made-up registers can be decoded on any
 * machine. featuresOfThisProcessor() joins the two and keeps the result for the run.
 */
#include "scan/processor_features.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "text/translation.hpp"

namespace {

// The order of the rows is the order in which featureNames() lists them. A feature without a row
// would be left out of the text unnoticed.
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
    {Feature::kSystemSavesYmm, N_("system support for the 256-bit registers")},
    {Feature::kSystemSavesZmm, N_("system support for the 512-bit registers")},
};

// A bit of a CPUID register, and the feature it reports.
struct CpuidBit {
  unsigned bit;
  Feature feature;
};

void addBits(FeatureSet& set, std::uint32_t reg, std::initializer_list<CpuidBit> bits) {
  for (const CpuidBit& entry : bits) {
    if ((reg >> entry.bit) & 1u) set = set | entry.feature;
  }
}

#if defined(__i386__) || defined(__x86_64__)

// The state components that the system saves (XCR0); only to be asked when CPUID says OSXSAVE.
std::uint64_t savedStateComponents() {
  unsigned low = 0, high = 0;
  // ECX selects the register, 0 being XCR0. The value comes back split over EDX and EAX even in
  // 64-bit code, so the halves are joined below. Without OSXSAVE the instruction faults.
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (std::uint64_t{high} << 32) | low;
}

FeatureSet readFeatures() {
  CpuidReport report;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return {};  // no CPUID at all
  report.leaf1_ecx = ecx;
  report.leaf1_edx = edx;
  if ((ecx & kOsxsave) != 0) report.saved_state = savedStateComponents();
  // The call returns 0 when the processor has no leaf 7; the report then keeps its zeros, which
  // decode as none of that leaf's features.
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
    report.leaf7_ebx = ebx;
    report.leaf7_ecx = ecx;
  }
  return decodeFeatures(report);
}

#else

FeatureSet readFeatures() { return {}; }

#endif

}  // namespace

FeatureSet decodeFeatures(const CpuidReport& report) {
  FeatureSet set;
  addBits(set, report.leaf1_edx, {{23, Feature::kMmx}, {25, Feature::kSse}, {26, Feature::kSse2}});
  addBits(set, report.leaf1_ecx,
          {{0, Feature::kSse3},
           {9, Feature::kSsse3},
           {19, Feature::kSse41},
           {20, Feature::kSse42},
           {23, Feature::kPopcnt},
           {12, Feature::kFma},
           {26, Feature::kXsave},
           {28, Feature::kAvx},
           {29, Feature::kF16c}});
  constexpr std::uint64_t kYmm = 0x6;   // SSE and AVX state
  constexpr std::uint64_t kZmm = 0xe0;  // opmask, upper halves of ZMM0-15, ZMM16-31
  // All bits of a mask must be set: a saved state of 0x3 gives 0x3 & 0x6 = 0x2, so no YMM. ZMM is
  // tested only inside YMM: 0xe7 yields both, 0x7 yields YMM alone.
  if ((report.leaf1_ecx & kOsxsave) != 0 && (report.saved_state & kYmm) == kYmm) {
    set = set | Feature::kSystemSavesYmm;
    if ((report.saved_state & kZmm) == kZmm) set = set | Feature::kSystemSavesZmm;
  }
  addBits(set, report.leaf7_ebx,
          {{3, Feature::kBmi1},
           {5, Feature::kAvx2},
           {16, Feature::kAvx512f},
           {30, Feature::kAvx512bw}});
  addBits(set, report.leaf7_ecx, {{6, Feature::kAvx512vbmi2}});
  return set;
}

FeatureSet featuresOfThisProcessor() {
  // Read on the first call; the language makes this initialisation safe between threads.
  static const FeatureSet features = readFeatures();
  return features;
}

std::string featureNames(FeatureSet set) {
  std::string names;
  for (const auto& entry : kNames) {
    if (!set.holds(entry.feature)) continue;
    if (!names.empty()) names += ", ";
    names += _(entry.name);
  }
  return names;
}
