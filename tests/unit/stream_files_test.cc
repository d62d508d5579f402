// Which file a standard stream writes to, on a host that may not tell a
// descriptor's identity.
#include "base/host/stream_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "tests/unit/fake_system.h"

namespace tavrik {
namespace {

// Builds an identity by hand; a file made here is either regular or a character device, never
// both, so the one flag sets the two fields in opposite ways.
FileInfo fileAt(std::uint64_t device, std::uint64_t inode, bool characterDevice = false) {
  FileInfo info;
  info.device = device;
  info.inode = inode;
  info.regular = !characterDevice;
  info.characterDevice = characterDevice;
  return info;
}

TEST(StreamFiles, OnlyAKnownIdentityMakesTwoDescriptorsOneFile) {
  struct Case {
    const char* what;
    FileInfo a, b;
    bool same;
  };
  // A zero in one field alone still identifies a file: (0, 7) matches itself. Only the pair (0, 0)
  // means that the identity is unknown, and it does not match even an equal pair, because two
  // unrelated pipes could both report it.
  const Case cases[] = {
      {"same device and inode", fileAt(3, 7), fileAt(3, 7), true},
      {"an inode on device 0", fileAt(0, 7), fileAt(0, 7), true},
      {"another inode", fileAt(3, 7), fileAt(3, 8), false},
      {"another device", fileAt(3, 7), fileAt(4, 7), false},
      {"two descriptors the host cannot tell", fileAt(0, 0), fileAt(0, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isKnownSameFile(c.a, c.b), c.same) << c.what;
    EXPECT_EQ(isKnownSameFile(c.b, c.a), c.same) << c.what << ", the other way round";
  }
}

/// Standard output and standard error as the test sets them; a stream left
/// unset is closed.
class StreamsSystem : public testing::FakeSystem {
 public:
  std::optional<FileInfo> output, errors;
  HostError statDescriptor(int fd, FileInfo* info) override {
    // Descriptors other than 1 and 2 keep the base class's answer, so only the two output streams
    // are under the test's control.
    if (fd != 1 && fd != 2) return FakeSystem::statDescriptor(fd, info);
    const std::optional<FileInfo>& stream = fd == 1 ? output : errors;
    // A closed stream fails before info is written, so the caller has only the error to go by.
    if (!stream) return HostError::BadDescriptor;
    *info = *stream;
    return HostError::None;
  }
};

TEST(StreamFiles, ConsoleTextLandsOnlyInAKnownFileThatKeepsIt) {
  struct Case {
    const char* what;
    std::optional<FileInfo> output, errors;
    FileInfo file;
    bool takes;
  };
  // One matching stream is enough: in the second row output is inode 9, but errors is inode 7, the
  // file asked about. The terminal row matches on both streams and still expects false, so a known
  // identity alone does not suffice.
  const Case cases[] = {
      {"standard output's file", fileAt(3, 7), fileAt(3, 9), fileAt(3, 7), true},
      {"standard error's file", fileAt(3, 9), fileAt(3, 7), fileAt(3, 7), true},
      {"another file", fileAt(3, 8), fileAt(3, 9), fileAt(3, 7), false},
      {"a terminal or /dev/null keeps nothing", fileAt(3, 7, true), fileAt(3, 7, true),
       fileAt(3, 7, true), false},
      {"pipes the host cannot tell", fileAt(0, 0), fileAt(0, 0), fileAt(0, 0), false},
      {"closed streams", std::nullopt, std::nullopt, fileAt(3, 7), false},
  };
  for (const Case& c : cases) {
    StreamsSystem system;
    system.output = c.output;
    system.errors = c.errors;
    EXPECT_EQ(takesConsoleText(system, c.file), c.takes) << c.what;
  }
}

}  // namespace
}  // namespace tavrik
