// What a run is asked to do: which list it reads, where it writes, how many numerals it
// classifies and how; the value that the command line makes and a run takes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "scan/block_scan.hpp"
#include "text/display_text.hpp"

// The list that a run reads when none is named, written as the platform writes paths.
#ifdef _WIN32
inline constexpr std::string_view kDefaultList = ".\\Dane_PR2\\liczby.txt";
#else
inline constexpr std::string_view kDefaultList = "./Dane_PR2/liczby.txt";
#endif

// Where a run reads and writes, and how many numerals it classifies.
struct RunSettings {
  std::string input = std::string(kDefaultList);  // "-" reads standard input
  std::filesystem::path output_folder;            // empty: the working folder
  std::optional<std::uint64_t> limit = 1000;      // absent: every numeral
  bool strict = false;  // a byte other than a binary digit, or a short list, is an error
  bool sync = false;    // the results reach the disk before the run ends
  bool quiet = false;   // no warnings or notes on stderr; errors still show
  BlockScan scan;       // chosen once for the run: the plain path by default
  std::string_view line_end = platform::kLineEnd;  // after each line of the results
  Letters letters = Letters::kEscaped;             // how its messages show the list's bytes

  bool operator==(const RunSettings&) const = default;
};
