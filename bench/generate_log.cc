// tavrik_generate_log: writes the host log of LogGenerator, cut before the
// first line that would pass the given size; every line ends in CR LF.
// --sparse makes about one line in twenty a transfer instead of one in four.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/log_generator.h"

namespace {

/// A byte count with an optional K, M or G (powers of 1024).
bool parseSize(const char* text, std::uint64_t* size) {
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text, &end, 10);
  const std::string_view unit(end);
  const int shift = unit == "" ? 0 : unit == "K" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : -1;
  if (end == text || shift < 0) return false;
  *size = static_cast<std::uint64_t>(number) << shift;
  return true;
}

bool writeLog(std::FILE* out, std::uint64_t size, bool sparse) {
  constexpr std::size_t Chunk = 1 << 20;
  tavrik::LogGenerator generator(sparse ? tavrik::LogGenerator::SparseActivities : 1);
  std::string buffer;
  for (;;) {
    const std::string& line = generator.nextLine();
    const bool fits = line.size() + 2 <= size;
    if (fits) {
      buffer.append(line).append("\r\n");
      size -= line.size() + 2;
    }
    if (!fits || buffer.size() >= Chunk) {
      if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) return false;
      buffer.clear();
    }
    if (!fits) return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t size = 0;
  const bool sparse = argc == 4 && std::string_view(argv[1]) == "--sparse";
  char** const args = argv + (sparse ? 1 : 0);
  if (argc != (sparse ? 4 : 3) || !parseSize(args[1], &size)) {
    std::fprintf(stderr, "usage: tavrik_generate_log [--sparse] SIZE[K|M|G] OUTPUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(args[2], "wb");
  if (out == nullptr) {
    std::perror(args[2]);
    return 1;
  }
  const bool written = writeLog(out, size, sparse);
  if (std::fclose(out) != 0 || !written) {
    std::perror(args[2]);
    return 1;
  }
  return 0;
}
