// The program from its arguments to its exit status: the command line obeyed, the run told of
// on the streams it is given, and a window of its own held open until its user has read it.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "text/display_text.hpp"

// What surrounds one run of the program. The streams and strings must outlive runProgram().
struct ProgramSurroundings {
  std::istream& input;   // where "Press Enter" is answered
  std::ostream& output;  // the summary, the help, and the report a window of its own shows
  std::ostream& errors;  // errors, warnings and notes
  platform::ConsoleFacts console;
  const char* wait_asked = nullptr;        // KLASYFIKATOR_WAIT, or null when unset
  const char* scan_asked = nullptr;        // KLASYFIKATOR_SCAN, or null when unset
  Letters letters = Letters::kEscaped;     // how the terminal shows letters beyond ASCII
  bool errors_to_terminal = false;         // `errors` goes to a terminal: a long run shows progress
  std::filesystem::path program_folder{};  // holds the program's own file; empty: not known
  platform::FileSystem* files = nullptr;   // the calls on files; null: the system's
};

// Does what `arguments` (without the program's name) ask, tells of it on `surroundings`' streams
// and returns the exit status (0 success, 1 failure, 2 a wrong command line). In a window that
// closes with the program (double-clicked in Explorer), names files by their full paths, says which
// results were written, and waits for Enter before it returns.
int runProgram(const std::vector<std::string>& arguments, const ProgramSurroundings& surroundings);
