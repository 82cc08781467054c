// klasyfikator: classifies a list of binary numerals and writes the results to three files.
#include <exception>
#include <iostream>

#include "report.hpp"
#include "run.hpp"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

}  // namespace

int main() {
  try {
    const RunSettings settings;
    const Classification result = runClassification(settings);
    if (const std::string notice = runNotice(result, settings.limit, true); !notice.empty()) {
      std::cerr << "klasyfikator: " << notice << '\n';
    }
    return kSuccess;
  } catch (const std::exception& error) {
    std::cerr << "klasyfikator: " << error.what() << '\n';
    return kFailure;
  }
}
