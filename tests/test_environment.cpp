// The environment every test starts in, set before the first one, whether ctest or a person
// starts the tests: the programs they start speak English and, on Linux, show bytes as the C
// locale does, unless a test asks for more; and the C library finds the locales the build made.
// (Under Wine, LC_ALL would also change the code page of the names Wine passes: only
// LC_MESSAGES is set there.)
#include "program_runner.hpp"

namespace {

const bool kEnvironmentSet = [] {
  using testing_support::EnvironmentSetting;
#ifdef _WIN32
  EnvironmentSetting::set("LC_MESSAGES", "C");
#else
  EnvironmentSetting::set("LC_ALL", "C");
#endif
  EnvironmentSetting::set("LANGUAGE", "");
#ifdef KLASYFIKATOR_TEST_LOCALES
  EnvironmentSetting::set("LOCPATH", KLASYFIKATOR_TEST_LOCALES);
#endif
  return true;
}();

}  // namespace
