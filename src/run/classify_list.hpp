// The classification of a list into its three results, with the checks that every run makes of
// it: what the program's run, its check and the page share, whatever reads the list and wherever
// the results go.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "classification/classifier.hpp"
#include "platform/byte_streams.hpp"
#include "run/run_settings.hpp"

// Where the three results go, in the order of kResultFileNames.
using ResultSinks = std::array<ByteSink*, 3>;

// Called after each stretch of a list with the classification so far and the warnings, each a
// line without the program's name, of what was met since the last call.
using AfterStretch =
    std::function<void(const Classification& so_far, const std::vector<std::string>& warnings)>;

// Classifies `list` as a run with `settings` does, checking it as it goes (ListChecks), and
// writes the three results to `results`. Throws FileError when the list can't be read or holds no
// numeral, when a result can't be written, or when `settings.strict` is set and the list holds a
// byte other than a binary digit or fewer numerals than the limit; some of the results may have
// been written then.
Classification classifyList(ByteSource& list, const ResultSinks& results,
                            const RunSettings& settings, const AfterStretch& after_stretch);
