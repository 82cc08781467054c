/*
 * Checks the choice of scan paths and the decoding of processor features against made-up
 * processors, so the results don't depend on the machine that runs the tests. The expectations are
 * written for a build with the x86 paths and adjusted through isBuilt() for one without them. Only
 * the last test asks the real processor.
 */
#include "scan/scan_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "scan/processor_features.hpp"

namespace {

namespace needs = scan_path_needs;

// Processors as their features describe them.
const FeatureSet kPentium3 = Feature::kMmx | Feature::kSse;
// From here each set extends an earlier one, so a feature removed with without() is the only
// difference between a test case and the full processor.
const FeatureSet kAtomN270 = needs::kSse2 | Feature::kSse3 | Feature::kSsse3;
const FeatureSet kNehalem = kAtomN270 | Feature::kSse41 | Feature::kSse42 | Feature::kPopcnt;
// Has the wide registers and a system that saves them, yet lacks AVX2 and BMI1, so it must stay on
// the SSE2 path.
const FeatureSet kSandyBridge =
    kNehalem | Feature::kXsave | Feature::kAvx | Feature::kSystemSavesYmm;
const FeatureSet kHaswell =
    kSandyBridge | Feature::kAvx2 | Feature::kBmi1 | Feature::kFma | Feature::kF16c;
// Holds the needs of every row of kScanPathTargets; with this set, only the build can stand in the
// way of a path.
const FeatureSet kIceLake = kHaswell | Feature::kAvx512f | Feature::kAvx512bw |
                            Feature::kAvx512vbmi2 | Feature::kSystemSavesZmm;

// The cases with one feature removed show that each need counts by itself. Without BMI1, for
// instance, AVX2 is still reported, but the AVX2 path is refused because its file is built with
// -mbmi. Removing AVX2 from Ice Lake costs two paths, since the needs of AVX-512 include those of
// AVX2.
TEST(ScanPaths, AreChosenByWhatTheProcessorAndTheSystemOffer) {
  using enum ScanPath;
  const struct {
    const char* what;
    FeatureSet features;
    std::vector<ScanPath> paths;
  } cases[] = {
      {"nothing known", {}, {kReference, kPlain}},
      {"Pentium III: SSE without SSE2", kPentium3, {kReference, kPlain}},
      {"Atom N270", kAtomN270, {kReference, kPlain, kSse2}},
      {"Nehalem", kNehalem, {kReference, kPlain, kSse2}},
      {"Sandy Bridge: AVX without AVX2", kSandyBridge, {kReference, kPlain, kSse2}},
      {"Haswell", kHaswell, {kReference, kPlain, kSse2, kAvx2}},
      {"AVX2 without BMI1", kHaswell.without(Feature::kBmi1), {kReference, kPlain, kSse2}},
      {"AVX2 without POPCNT", kHaswell.without(Feature::kPopcnt), {kReference, kPlain, kSse2}},
      {"AVX2 on a system that doesn't save YMM",
       kHaswell.without(Feature::kSystemSavesYmm),
       {kReference, kPlain, kSse2}},
      {"Ice Lake", kIceLake, {kReference, kPlain, kSse2, kAvx2, kAvx512}},
      {"AVX-512 without VBMI2 (Skylake-X)",
       kIceLake.without(Feature::kAvx512vbmi2),
       {kReference, kPlain, kSse2, kAvx2}},
      {"AVX-512 on a system that doesn't save ZMM",
       kIceLake.without(Feature::kSystemSavesZmm),
       {kReference, kPlain, kSse2, kAvx2}},
      {"AVX-512 without AVX2", kIceLake.without(Feature::kAvx2), {kReference, kPlain, kSse2}},
  };
  for (const auto& c : cases) {
    std::vector<ScanPath> built;  // on other processors than x86, the reference and plain alone
    // copy_if keeps the order, so built.back() remains the fastest path expected. It exists in
    // every build, as each case lists the reference and the plain path.
    std::copy_if(c.paths.begin(), c.paths.end(), std::back_inserter(built), isBuilt);
    EXPECT_EQ(scanPathsFor(c.features), built) << c.what;
    EXPECT_EQ(chooseScanPath(std::nullopt, c.features), built.back()) << c.what;
    // An empty value must count as no request, not as an unknown name.
    EXPECT_EQ(chooseScanPath("", c.features), built.back()) << c.what;
  }
}

// The message for a path that exists in the table but not in this build. It comes before any talk
// of missing features, so it holds whatever the processor offers.
std::string notBuilt(const std::string& asked) {
  return "KLASYFIKATOR_SCAN=" + asked + ": this processor can't scan that way (not built for it)";
}

TEST(ScanPaths, CanBeAskedForByNameWhereTheyAreBuilt) {
  EXPECT_TRUE(isBuilt(ScanPath::kReference));
  EXPECT_TRUE(isBuilt(ScanPath::kPlain));
  for (const ScanPathTarget& target : kScanPathTargets) {
    if (isBuilt(target.path)) {
      EXPECT_EQ(chooseScanPath(target.name, kIceLake), target.path) << target.name;
    } else {
      try {
        chooseScanPath(target.name, kIceLake);
        ADD_FAILURE() << target.name << " was taken, though not built";
      } catch (const ScanPathError& error) {
        // The right side is a std::string, so the texts are compared and not the pointers.
        EXPECT_EQ(error.what(), notBuilt(target.name));
      }
    }
  }
  // The two portable paths can be had with no features at all.
  EXPECT_EQ(chooseScanPath("plain", {}), ScanPath::kPlain);
  EXPECT_EQ(chooseScanPath("reference", {}), ScanPath::kReference);
  if (isBuilt(ScanPath::kSse2)) {
    // A request overrides the default: Haswell could take AVX2, but the slower path named is the
    // one returned.
    EXPECT_EQ(chooseScanPath("sse2", kHaswell), ScanPath::kSse2);
  }
}

// The message lists only what is missing, not everything the path needs: Haswell lacks four of the
// features for avx512, and those four are named. Names are matched exactly, so "AVX2" in capitals
// is unknown. An unknown name is escaped before it is shown, which turns the line end of "fast"
// into \x0a.
TEST(ScanPaths, AskedForWhereTheyCantRunSayWhatIsMissing) {
  const struct {
    std::string asked;
    FeatureSet features;
    std::string message;  // where the path asked for is built
  } cases[] = {
      {"avx512", kHaswell,
       "KLASYFIKATOR_SCAN=avx512: this processor can't scan that way (it lacks avx512f, avx512bw, "
       "avx512vbmi2, system support for the 512-bit registers)"},
      {"avx2", kHaswell.without(Feature::kBmi1),
       "KLASYFIKATOR_SCAN=avx2: this processor can't scan that way (it lacks bmi1)"},
      {"sse2", kPentium3,
       "KLASYFIKATOR_SCAN=sse2: this processor can't scan that way (it lacks sse2)"},
      {"AVX2", kIceLake,
       "KLASYFIKATOR_SCAN=AVX2: no such way of scanning (known: reference, plain, sse2, avx2, "
       "avx512)"},
      {"fast\n", kIceLake,
       "KLASYFIKATOR_SCAN=fast\\x0a: no such way of scanning (known: reference, plain, sse2, avx2, "
       "avx512)"},
  };
  for (const auto& c : cases) {
    const auto named = std::find_if(std::begin(kScanPathTargets), std::end(kScanPathTargets),
                                    [&](const ScanPathTarget& t) { return t.name == c.asked; });
    // An unknown name gets the same message in every build, so it counts as built. The comparison
    // with end() must come first, as it keeps named from being dereferenced when nothing was
    // found.
    const bool built = named == std::end(kScanPathTargets) || isBuilt(named->path);
    try {
      chooseScanPath(c.asked, c.features);
      ADD_FAILURE() << c.asked << " was taken";
    } catch (const ScanPathError& error) {
      EXPECT_EQ(error.what(), built ? c.message : notBuilt(c.asked));
    }
  }
}

TEST(ScanPaths, NeedWhatTheWaysBeforeThemNeed) {
  // A faster way never runs where a slower one could not, so the fastest is the last taken.
  for (std::size_t i = 1; i < std::size(kScanPathTargets); ++i) {
    // holds() makes this a superset test of each row against the one before it. A new row placed
    // out of order would fail here.
    EXPECT_TRUE(kScanPathTargets[i].needs.holds(kScanPathTargets[i - 1].needs))
        << kScanPathTargets[i].name;
    // targetOf() uses the enumerator's value as an index into the table, so the rows and the
    // enumerators must stay in step.
    EXPECT_EQ(kScanPathTargets[i].path, static_cast<ScanPath>(i));
  }
}

TEST(ProcessorFeatures, AreNamedAsCompilersNameThem) {
  EXPECT_EQ(featureNames({}), "");
  EXPECT_EQ(featureNames(Feature::kSse41 | Feature::kBmi1), "sse4.1, bmi1");
  EXPECT_EQ(featureNames(needs::kSse2), "mmx, sse, sse2");
}

// Registers as processors report them, and what the Intel and AMD manuals say they mean.
TEST(ProcessorFeatures, AreReadFromTheRegistersAsTheManualsDefineThem) {
  // (Listed in the order that featureNames() gives them.)
  const std::string avx2 =
      "mmx, sse, sse2, sse3, ssse3, sse4.1, sse4.2, popcnt, xsave, avx, avx2, bmi1";
  // Kept apart from the string above because the AVX-512 names, where present, come between bmi1
  // and fma.
  const std::string fma = ", fma, f16c";
  const std::string haswell_base = avx2 + fma;
  // The numbers of a report are leaf 1 ECX, leaf 1 EDX, leaf 7 EBX, leaf 7 ECX and the saved
  // state. The Haswell without XGETBV differs from the first in bit 27 of leaf 1 ECX alone
  // (0x77FAFBFF against 0x7FFAFBFF); its saved state of 0x7 must then be ignored.
  const struct {
    std::string what;
    CpuidReport report;
    std::string features;
  } cases[] = {
      {"Pentium III", {0, 0x0383FBFF, 0, 0, 0}, "mmx, sse"},
      {"Atom N270", {0x0040C39D, 0xBFE9FBFF, 0, 0, 0}, "mmx, sse, sse2, sse3, ssse3"},
      {"Haswell",
       {0x7FFAFBFF, 0xBFEBFBFF, 0x000027AB, 0, 0x7},
       haswell_base + ", system support for the 256-bit registers"},
      {"Haswell, a system that saves no AVX state",
       {0x7FFAFBFF, 0xBFEBFBFF, 0x000027AB, 0, 0x3},
       haswell_base},
      {"Haswell, XGETBV not enabled", {0x77FAFBFF, 0xBFEBFBFF, 0x000027AB, 0, 0x7}, haswell_base},
      {"AVX-512 with VBMI2",
       {0x7FFAFBFF, 0xBFEBFBFF, 0xF2BF27EF, 0x00000F4E, 0xE7},
       avx2 + ", avx512f, avx512bw, avx512vbmi2" + fma +
           ", system support for the 256-bit registers, system support for the 512-bit registers"},
      {"AVX-512 without VBMI2",
       {0x7FFAFBFF, 0xBFEBFBFF, 0xD19F4FFB, 0x00000008, 0x2E7},
       avx2 + ", avx512f, avx512bw" + fma +
           ", system support for the 256-bit registers, system support for the 512-bit registers"},
      {"AVX-512, a system that saves no 512-bit state",
       {0x7FFAFBFF, 0xBFEBFBFF, 0xF2BF27EF, 0x00000F4E, 0x7},
       avx2 + ", avx512f, avx512bw, avx512vbmi2" + fma +
           ", system support for the 256-bit registers"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(featureNames(decodeFeatures(c.report)), c.features) << c.what;
  }
}

// Each bit alone, where the Intel manual (volume 2A, CPUID) puts it: a neighbour misread shows.
TEST(ProcessorFeatures, EachComesFromItsOwnBitAlone) {
  const struct {
    // A pointer to a member, so that one loop can set a bit in whichever register the row names.
    std::uint32_t CpuidReport::*reg;
    unsigned bit;
    const char* feature;
  } cases[] = {
      {&CpuidReport::leaf1_edx, 23, "mmx"},        {&CpuidReport::leaf1_edx, 25, "sse"},
      {&CpuidReport::leaf1_edx, 26, "sse2"},       {&CpuidReport::leaf1_ecx, 0, "sse3"},
      {&CpuidReport::leaf1_ecx, 9, "ssse3"},       {&CpuidReport::leaf1_ecx, 12, "fma"},
      {&CpuidReport::leaf1_ecx, 19, "sse4.1"},     {&CpuidReport::leaf1_ecx, 20, "sse4.2"},
      {&CpuidReport::leaf1_ecx, 23, "popcnt"},     {&CpuidReport::leaf1_ecx, 26, "xsave"},
      {&CpuidReport::leaf1_ecx, 28, "avx"},        {&CpuidReport::leaf1_ecx, 29, "f16c"},
      {&CpuidReport::leaf7_ebx, 3, "bmi1"},        {&CpuidReport::leaf7_ebx, 5, "avx2"},
      {&CpuidReport::leaf7_ebx, 16, "avx512f"},    {&CpuidReport::leaf7_ebx, 30, "avx512bw"},
      {&CpuidReport::leaf7_ecx, 6, "avx512vbmi2"},
  };
  for (const auto& c : cases) {
    CpuidReport report;
    // All other bits are zero, so the result must be exactly one name; a wrong bit number in
    // decodeFeatures() would give an empty string or another name.
    report.*c.reg = 1u << c.bit;
    EXPECT_EQ(featureNames(decodeFeatures(report)), c.feature) << c.feature;
  }
  CpuidReport none_saved;
  // 0xE7 covers both the YMM and the ZMM mask, so only the missing OSXSAVE bit can keep the two
  // system names out.
  none_saved.saved_state = 0xE7;  // without OSXSAVE, XCR0 is not to be believed
  EXPECT_EQ(featureNames(decodeFeatures(none_saved)), "");
}

TEST(ProcessorFeatures, OfThisProcessorIncludeWhatItsFastestPathNeeds) {
  const FeatureSet features = featuresOfThisProcessor();
  // back() is the fastest path here. Where no features are read, that is the plain path, whose
  // empty needs any set holds.
  EXPECT_TRUE(features.holds(targetOf(scanPathsOfThisProcessor().back()).needs));
  std::cout << "this processor: " << featureNames(features) << "\n";
}

}  // namespace
