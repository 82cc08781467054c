// start_up_timer: times a short command against another, in alternating pairs, and prints the
// median of the pairs' wall-time ratios: the command's start-up and run set against a yardstick
// that does nothing, such as `true`. Both are started with posix_spawn, their output thrown
// away, so that the timer's own cost is the same for each.
//
//   start_up_timer PAIRS COMMAND [ARG]... -- YARDSTICK [ARG]...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// Runs `words` (a null-terminated list) and returns its wall time in seconds, or -1 on failure.
double timedRun(char** words, const posix_spawn_file_actions_t& quiet) {
  timespec start{}, end{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, words[0], &quiet, nullptr, words, environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  return static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int separator = 2;
  while (separator < argc && std::strcmp(argv[separator], "--") != 0) ++separator;
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (pairs < 1 || separator == 2 || separator + 1 >= argc) {
    std::fprintf(stderr, "usage: start_up_timer PAIRS COMMAND [ARG]... -- YARDSTICK [ARG]...\n");
    return 2;
  }
  argv[separator] = nullptr;  // ends the command's words
  char** command = argv + 2;
  char** yardstick = argv + separator + 1;
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<double> ratios, times;
  for (int pair = 0; pair <= pairs; ++pair) {  // the first pair warms the caches and is dropped
    const double ours = timedRun(command, quiet);
    const double theirs = timedRun(yardstick, quiet);
    if (ours < 0 || theirs <= 0) {
      std::fprintf(stderr, "start_up_timer: a command failed\n");
      return 1;
    }
    if (pair == 0) continue;
    ratios.push_back(ours / theirs);
    times.push_back(ours);
  }
  std::printf("%.3f %.6f\n", median(ratios), median(times));
  return 0;
}
