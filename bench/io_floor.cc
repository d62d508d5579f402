// tavrik_io_floor: the I/O that a tavrik run cannot avoid, and nothing else.
// It reads the log in 128 KiB blocks and writes the byte counts of a run's
// plain report, ANSI report and console in 64 KiB page-aligned writes, spread
// over the read as the run spreads them. A report that exists is cut to
// length 0 before its first write, as tavrik does; the console goes to
// standard output, wherever that leads.
//
//   tavrik_io_floor LOG PLAIN PLAIN_BYTES ANSI ANSI_BYTES CONSOLE_BYTES
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t ReadBlock = 128 * 1024;
constexpr std::size_t WriteBlock = 64 * 1024;
constexpr std::size_t Page = 4096;

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::exit(1);
}

/// One output: how much it must get in all and how much it has got.
struct Output {
  int fd;
  std::uint64_t total;
  std::uint64_t written = 0;
};

Output openReport(const char* path, std::uint64_t total) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) die(path);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) die(path);
  return {fd, total};
}

/// Writes whole blocks until the output has its share of upTo bytes; the
/// last, short block only when upTo is its total.
void writeUpTo(Output& out, std::uint64_t upTo, const char* block) {
  while (out.written < upTo) {
    const std::uint64_t left = upTo - out.written;
    if (left < WriteBlock && upTo != out.total) return;
    const std::size_t size = left < WriteBlock ? static_cast<std::size_t>(left) : WriteBlock;
    const ssize_t n = ::write(out.fd, block, size);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      die("write");
    }
    out.written += static_cast<std::uint64_t>(n);
  }
}

std::uint64_t number(const char* text) { return std::strtoull(text, nullptr, 10); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: tavrik_io_floor LOG PLAIN PLAIN_BYTES ANSI ANSI_BYTES CONSOLE_BYTES\n");
    return 2;
  }
  const int log = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (log < 0) die(argv[1]);
  struct stat st {};
  if (::fstat(log, &st) != 0) die(argv[1]);
  const auto logSize = static_cast<std::uint64_t>(st.st_size);
  Output outputs[] = {openReport(argv[2], number(argv[3])), openReport(argv[4], number(argv[5])),
                      {1, number(argv[6])}};
  auto* in = static_cast<char*>(std::aligned_alloc(Page, ReadBlock));
  auto* block = static_cast<char*>(std::aligned_alloc(Page, WriteBlock));
  if (in == nullptr || block == nullptr) die("aligned_alloc");
  std::memset(block, 'x', WriteBlock);
  std::uint64_t read = 0;
  for (;;) {
    const ssize_t n = ::read(log, in, ReadBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) die(argv[1]);
    if (n == 0) break;
    read += static_cast<std::uint64_t>(n);
    for (Output& out : outputs) {
      const std::uint64_t share = logSize == 0 ? 0 : out.total * std::min(read, logSize) / logSize;
      writeUpTo(out, share, block);
    }
  }
  for (Output& out : outputs) {
    writeUpTo(out, out.total, block);
    if (out.fd != 1 && ::close(out.fd) != 0) die("close");
  }
  std::free(in);
  std::free(block);
  return 0;
}
