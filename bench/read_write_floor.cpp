// read_write_floor: the least any program can do to classify a list: reads LIST in 1 MiB blocks
// and writes BYTES bytes of what it read to OUT in 1 MiB blocks. The comparison script times the
// program against it.
//
//   read_write_floor LIST OUT BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: read_write_floor LIST OUT BYTES\n");
    return 2;
  }
  const int list = ::open(argv[1], O_RDONLY);
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (list < 0 || out < 0) {
    std::perror("read_write_floor");
    return 1;
  }
  unsigned long long to_write = std::strtoull(argv[3], nullptr, 10);
  std::vector<char> block(std::size_t{1} << 20);
  for (ssize_t got; (got = ::read(list, block.data(), block.size())) > 0;) {
    const auto now = static_cast<std::size_t>(to_write < static_cast<unsigned long long>(got)
                                                  ? to_write
                                                  : static_cast<unsigned long long>(got));
    if (now > 0 && ::write(out, block.data(), now) != static_cast<ssize_t>(now)) return 1;
    to_write -= now;
  }
  return ::close(out) == 0 && ::close(list) == 0 ? 0 : 1;
}
