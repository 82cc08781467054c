/*
 * Picks the scan path for a run by testing each row of kScanPathTargets against what is built in
 * and what a FeatureSet holds. The table's order carries through scanPathsFor(), so the last path
 * it returns is the fastest, and chooseScanPath() relies on that when none is asked for.
 */
#include "scan/scan_paths.hpp"

#include <optional>
#include <string>
#include <vector>

#include "text/display_text.hpp"
#include "text/translation.hpp"

namespace {

// The names of every scan path, for a message.
std::string knownNames() {
  std::string names;
  for (const ScanPathTarget& target : kScanPathTargets) {
    names += names.empty() ? "" : ", ";
    names += target.name;
  }
  return names;
}

}  // namespace

bool isBuilt(ScanPath path) {
#if defined(KLASYFIKATOR_X86_SCANS)
  (void)path;
  return true;
#else
  return path == ScanPath::kReference || path == ScanPath::kPlain;
#endif
}

std::vector<ScanPath> scanPathsFor(FeatureSet features) {
  std::vector<ScanPath> paths;
  for (const ScanPathTarget& target : kScanPathTargets) {
    if (isBuilt(target.path) && features.holds(target.needs)) paths.push_back(target.path);
  }
  return paths;
}

std::vector<ScanPath> scanPathsOfThisProcessor() { return scanPathsFor(featuresOfThisProcessor()); }

ScanPath chooseScanPath(const std::optional<std::string>& asked, FeatureSet features) {
  const std::vector<ScanPath> paths = scanPathsFor(features);
  // Never empty: the reference and the plain path are built everywhere and need no feature, so
  // back() is valid even for an empty set.
  if (!asked || asked->empty()) return paths.back();
  for (const ScanPathTarget& target : kScanPathTargets) {
    if (*asked != target.name) continue;
    for (const ScanPath path : paths) {
      if (path == target.path) return path;
    }
    // The text equals a name from the table here, so it needs no escaping, unlike the unknown one
    // below.
    throw ScanPathError(
        "KLASYFIKATOR_SCAN=" + *asked + ": " +
        (isBuilt(target.path)
             ? filled(_("this processor can't scan that way (it lacks %s)"),
                      {featureNames(target.needs.without(features))})
             : std::string(_("this processor can't scan that way (not built for it)"))));
  }
  throw ScanPathError("KLASYFIKATOR_SCAN=" + escapedBytes(*asked) + ": " +
                      filled(_("no such way of scanning (known: %s)"), {knownNames()}));
}
