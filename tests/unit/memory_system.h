// A host held in memory: files and directories in a map of paths, standard
// output captured, no terminal, no waits and no signals. Whole runs go through
// it with no disk at all, so a fuzzer can run the program many thousand times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/host/standard_streams.h"
#include "base/host/system.h"
#include "base/host/terminal_host.h"

namespace tavrik::testing {

class MemorySystem : public System, public TerminalHost {
 public:
  /// Starts with the root directory alone, which is also the working directory.
  MemorySystem();

  /// Everything written to standard output.
  std::string standardOutput;
  /// When not 0, no read gives more bytes than this, as a pipe may.
  std::size_t readLimit = 0;
  /// Standard output as a terminal: the console then sends glyphs and colours.
  bool standardOutputIsTerminal = false;
  /// When not empty, closing the file at this path fails with an I/O error,
  /// as on a network disk; the descriptor is gone all the same.
  std::string failingClose;

  /// How many descriptors are open.
  std::size_t openDescriptors() const { return open_.size(); }

  /// Makes the directory and every directory above it.
  void addDirectory(const std::string& path);
  /// Makes or replaces a file, and the directories above it.
  void addFile(const std::string& path, std::string bytes);
  /// The bytes of a file, or nullptr when the path holds no file.
  const std::string* fileBytes(const std::string& path) const;
  /// Makes the directory (if needed) the working directory.
  void changeDirectory(const std::string& path);

  HostError openRoot(const std::string& root, int* fd) override;
  HostError openAt(int directory, const std::string& name, OpenMode mode, bool mayWait,
                   bool followLink, int* fd) override;
  HostError statAt(int directory, const std::string& name, bool followLink,
                   FileInfo* info) override;
  /// The memory host has no symbolic links.
  HostError readLinkAt(int, const std::string&, std::string*) override { return HostError::Other; }
  HostError listDirectory(int directory, std::vector<std::string>* names) override;
  HostError read(int fd, char* data, std::size_t size, std::size_t* count) override;
  HostError write(int fd, const char* data, std::size_t size, std::size_t* count) override;
  HostError writeWithoutWaiting(int fd, const char* data, std::size_t size,
                                std::size_t* count) override {
    return write(fd, data, size, count);
  }
  HostError truncate(int fd, std::uint64_t length) override;
  HostError close(int fd) override;
  HostError statDescriptor(int fd, FileInfo* info) override;
  std::uint32_t userId() override { return 0; }
  HostError workingDirectory(std::string* path) override {
    *path = workingDirectory_;
    return HostError::None;
  }
  HostError openWorkingDirectory(int* fd) override {
    *fd = adopt(workingDirectory_, false);
    return HostError::None;
  }
  char currentDrive() override { return 'C'; }
  std::string driveRoot(char drive) override { return drive == 'C' ? "/" : ""; }
  std::size_t nameMax() override { return 255; }
  std::size_t pathMax() override { return 4095; }
  HostError writeStream(int fd, const char* data, std::size_t size, std::size_t* count) override;
  HostError writeStreamWithoutWaiting(int fd, const char* data, std::size_t size,
                                      std::size_t* count) override {
    return writeStream(fd, data, size, count);
  }
  bool writesMayWait(int) override { return true; }
  bool isTerminal(int fd) override { return fd == StandardOutput && standardOutputIsTerminal; }
  bool sameTerminal(int, int) override { return false; }
  HostError openControllingTerminal(int*) override { return HostError::NoReader; }
  void closeTerminal(int) override {}
  int terminalRows(int) override { return 0; }
  bool waitForKey(int, int milliseconds) override;
  bool discardKeysAndAwaitOne(int) override { return true; }
  void discardUnshownOutput(int) override {}
  HostError writeWithin(int fd, const char* data, std::size_t size, int,
                        std::size_t* count) override {
    return writeStream(fd, data, size, count);
  }
  std::int64_t monotonicMilliseconds() override { return clock_; }
  void sleepMilliseconds(int milliseconds) override { clock_ += milliseconds; }
  void suspend() override {}

 private:
  struct Node {
    bool directory = false;
    std::uint64_t inode = 0;
    std::string bytes;
  };
  struct OpenFile {
    std::string path;
    std::size_t offset = 0;
    bool writing = false;
  };

  /// The absolute path without empty parts; a relative one starts at the working directory.
  std::string absolute(const std::string& path) const;
  /// The node at path, or why there is none.
  HostError lookUp(const std::string& path, Node** node);
  /// The path of name in the directory open under fd; empty when fd is no directory.
  std::string pathUnder(int fd, const std::string& name);
  Node& makeNode(const std::string& path, bool directory);
  /// The file open under fd, or nullptr.
  OpenFile* openFile(int fd);
  /// A new descriptor for the node at path.
  int adopt(const std::string& path, bool writing);
  /// What the node at path is.
  FileInfo describe(const Node& node) const;

  std::map<std::string, Node, std::less<>> nodes_;
  std::map<int, OpenFile> open_;
  std::string workingDirectory_ = "/";
  std::uint64_t nextInode_ = 1;
  int nextDescriptor_ = 3;
  std::int64_t clock_ = 0;
};

}  // namespace tavrik::testing
