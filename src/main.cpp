// klasyfikator: classifies a list of binary numerals and writes the results to three files.
#include <cstdlib>
#include <iostream>

#include "platform/platform.hpp"
#include "run/program.hpp"

int main(int argc, char** argv) {
  // Descriptors 0-2 open before any file is, messages in the user's language, and text shown as
  // the console shows it.
  platform::keepStandardStreamsOpen();
  platform::speakTheUsersLanguage();
  platform::writeConsolesInUnicode();
  const ProgramSurroundings surroundings{
      std::cin,
      std::cout,
      std::cerr,
      platform::consoleFacts(),
      std::getenv("KLASYFIKATOR_WAIT"),
      std::getenv("KLASYFIKATOR_SCAN"),
      platform::terminalTakesUtf8() ? Letters::kShown : Letters::kEscaped,
      platform::standardErrorIsTerminal(),
      platform::programFolder()};
  return runProgram(platform::commandLineArguments(argc, argv), surroundings);
}
