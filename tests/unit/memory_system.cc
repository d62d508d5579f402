/*
 * Keeps a file system in a map from absolute path to node, so that a program can open, read, write
 * and list files without a disk. A directory descriptor and a name become an absolute path, which
 * is looked up and bound to a new descriptor with its own offset. Later calls find the node again
 * by that path, which works because nodes are never removed. Standard output is a separate string,
 * and time is a counter that moves only when something waits.
 */
#include "tests/unit/memory_system.h"

#include "base/paths/names.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tavrik::testing {
namespace {

// Not an entry in open_: descriptors handed out start at 3, so this one never clashes with a file
// and is not counted as open.
constexpr int StandardOutput = 1;
constexpr std::uint64_t Device = 1;

}  // namespace

MemorySystem::MemorySystem() { makeNode("/", true); }

// With "/bbs/logs" as working directory, "host.log" becomes "/bbs/logs/host.log", and "/a//b/"
// becomes "/a/b". Map keys have this form, so a path must pass through here before it is compared
// with one.
std::string MemorySystem::absolute(const std::string& path) const {
  std::string whole = path.empty() || path.front() != '/' ? workingDirectory_ + "/" + path : path;
  std::string result;
  std::size_t start = 0;
  while (start < whole.size()) {
    std::size_t end = std::min(whole.find('/', start), whole.size());
    if (end > start) result.append(1, '/').append(whole, start, end - start);
    start = end + 1;
  }
  return result.empty() ? "/" : result;
}

// Checks the parents from the top down: for "/a/b/c" first "/a", then "/a/b". That is how a file
// in the middle of a path gives NotDirectory instead of NotFound. On failure node is left unset.
HostError MemorySystem::lookUp(const std::string& path, Node** node) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    auto above = nodes_.find(std::string_view(path).substr(0, slash));
    if (above == nodes_.end()) return HostError::NotFound;
    if (!above->second.directory) return HostError::NotDirectory;
  }
  auto found = nodes_.find(path);
  if (found == nodes_.end()) return HostError::NotFound;
  *node = &found->second;
  return HostError::None;
}

std::string MemorySystem::pathUnder(int fd, const std::string& name) {
  OpenFile* directory = openFile(fd);
  if (directory == nullptr || !nodes_.at(directory->path).directory) return {};
  if (name == ".") return directory->path;
  if (name == "..") return parentOf(directory->path);
  // A name of one part needs no walk: the directory's path is already absolute.
  if (!name.empty() && name.find('/') == std::string::npos) {
    return (directory->path == "/" ? std::string() : directory->path) + "/" + name;
  }
  // Joining before normalizing keeps a name that begins with a slash under this directory.
  return absolute(directory->path + "/" + name);
}

FileInfo MemorySystem::describe(const Node& node) const {
  FileInfo info;
  info.device = Device;
  info.inode = node.inode;
  info.size = node.bytes.size();
  info.regular = !node.directory;
  info.directory = node.directory;
  return info;
}

// An existing node keeps its inode and bytes, so replacing a file does not change its identity.
// The reference stays valid as the map grows.
MemorySystem::Node& MemorySystem::makeNode(const std::string& path, bool directory) {
  auto [entry, made] = nodes_.try_emplace(path);
  if (made) entry->second.inode = nextInode_++;
  entry->second.directory = directory;
  return entry->second;
}

void MemorySystem::addDirectory(const std::string& path) {
  std::string full = absolute(path);
  for (std::size_t slash = full.find('/', 1); slash != std::string::npos;
       slash = full.find('/', slash + 1)) {
    makeNode(full.substr(0, slash), true);
  }
  makeNode(full, true);
}

void MemorySystem::addFile(const std::string& path, std::string bytes) {
  std::string full = absolute(path);
  // Without its parents in the map, lookUp would not find the file.
  addDirectory(parentOf(full));
  makeNode(full, false).bytes = std::move(bytes);
}

// The pointer leads into the node itself, so later writes show through it.
const std::string* MemorySystem::fileBytes(const std::string& path) const {
  auto found = nodes_.find(absolute(path));
  return found == nodes_.end() || found->second.directory ? nullptr : &found->second.bytes;
}

// Both calls resolve path against the old working directory, which is why it is replaced last.
void MemorySystem::changeDirectory(const std::string& path) {
  addDirectory(path);
  workingDirectory_ = absolute(path);
}

int MemorySystem::adopt(const std::string& path, bool writing) {
  // Numbers are not reused, so a descriptor used after its close gives BadDescriptor and cannot
  // reach another file.
  int fd = nextDescriptor_++;
  open_[fd] = OpenFile{path, 0, writing};
  return fd;
}

MemorySystem::OpenFile* MemorySystem::openFile(int fd) {
  auto found = open_.find(fd);
  return found == open_.end() ? nullptr : &found->second;
}

HostError MemorySystem::openRoot(const std::string& root, int* fd) {
  if (root != "/") return HostError::NotFound;
  *fd = adopt("/", false);
  return HostError::None;
}

HostError MemorySystem::openAt(int directory, const std::string& name, OpenMode mode, bool, bool,
                               int* fd) {
  std::string full = pathUnder(directory, name);
  if (full.empty()) return HostError::Other;
  Node* node = nullptr;
  HostError found = lookUp(full, &node);
  // Create refuses an existing file, and Write keeps the old bytes, so replacing a file takes
  // Write followed by truncate.
  if (mode == OpenMode::Create) {
    if (found == HostError::None) return HostError::Exists;
    if (found != HostError::NotFound) return found;
    makeNode(full, false);
    *fd = adopt(full, true);
    return HostError::None;
  }
  if (found != HostError::None) return found;
  if (mode == OpenMode::Directory && !node->directory) return HostError::NotDirectory;
  if (mode == OpenMode::Write && node->directory) return HostError::IsDirectory;
  // A directory opens for reading too, as with open(2), and fails to read.
  *fd = adopt(full, mode == OpenMode::Write);
  return HostError::None;
}

HostError MemorySystem::statAt(int directory, const std::string& name, bool, FileInfo* info) {
  std::string full = pathUnder(directory, name);
  if (full.empty()) return HostError::Other;
  Node* node = nullptr;
  if (HostError error = lookUp(full, &node); error != HostError::None) return error;
  *info = describe(*node);
  return HostError::None;
}

HostError MemorySystem::listDirectory(int directory, std::vector<std::string>* names) {
  std::string full = pathUnder(directory, ".");
  if (full.empty()) return HostError::NotDirectory;
  std::string prefix = full == "/" ? full : full + "/";
  names->clear();
  // Sorted keys put all paths under the prefix side by side. For "/bbs/", the key "/bbs/logs"
  // gives "logs", while "/bbs/logs/host.log" leaves a slash in the rest and is skipped as deeper.
  for (auto entry = nodes_.upper_bound(prefix);
       entry != nodes_.end() && entry->first.starts_with(prefix); ++entry) {
    std::string name = entry->first.substr(prefix.size());
    if (name.find('/') == std::string::npos) names->push_back(std::move(name));
  }
  return HostError::None;
}

HostError MemorySystem::read(int fd, char* data, std::size_t size, std::size_t* count) {
  OpenFile* file = openFile(fd);
  if (file == nullptr || file->writing) return HostError::BadDescriptor;
  const Node& node = nodes_.at(file->path);
  if (node.directory) return HostError::IsDirectory;
  // The inner minimum keeps the subtraction from wrapping if the file was cut below the offset. At
  // the end of the file the count is 0 and the result still None.
  std::size_t left = node.bytes.size() - std::min(file->offset, node.bytes.size());
  *count = std::min(size, left);
  if (readLimit != 0) *count = std::min(*count, readLimit);
  std::memcpy(data, node.bytes.data() + file->offset, *count);
  file->offset += *count;
  return HostError::None;
}

HostError MemorySystem::writeStream(int fd, const char* data, std::size_t size,
                                   std::size_t* count) {
  if (fd != StandardOutput) return HostError::BadDescriptor;
  standardOutput.append(data, size);
  *count = size;
  return HostError::None;
}

HostError MemorySystem::write(int fd, const char* data, std::size_t size, std::size_t* count) {
  OpenFile* file = openFile(fd);
  if (file == nullptr || !file->writing) return HostError::BadDescriptor;
  std::string& bytes = nodes_.at(file->path).bytes;
  // Growing first keeps replace within range: 4 bytes at offset 3 of a 5-byte file resize it to 7.
  // A gap before the offset is filled with NUL bytes.
  if (bytes.size() < file->offset + size) bytes.resize(file->offset + size);
  bytes.replace(file->offset, size, data, size);
  file->offset += size;
  *count = size;
  return HostError::None;
}

HostError MemorySystem::truncate(int fd, std::uint64_t length) {
  OpenFile* file = openFile(fd);
  if (file == nullptr || !file->writing) return HostError::BadDescriptor;
  std::string& bytes = nodes_.at(file->path).bytes;
  // Only ever shortens; a greater length changes nothing. The descriptor's offset stays where it
  // was.
  bytes.resize(std::min<std::uint64_t>(bytes.size(), length));
  return HostError::None;
}

HostError MemorySystem::close(int fd) {
  auto found = open_.find(fd);
  if (found == open_.end()) return HostError::BadDescriptor;
  // Compared before the erase, which destroys the stored path. The match is exact in case, and
  // holds for readers as well as writers.
  const bool fails = !failingClose.empty() && found->second.path == absolute(failingClose);
  open_.erase(found);
  return fails ? HostError::IoError : HostError::None;
}

HostError MemorySystem::statDescriptor(int fd, FileInfo* info) {
  OpenFile* file = openFile(fd);
  if (file == nullptr) return HostError::BadDescriptor;
  *info = describe(nodes_.at(file->path));
  return HostError::None;
}

bool MemorySystem::waitForKey(int, int milliseconds) {
  // No key ever comes, but the clock moves by the full wait, so a loop that watches
  // monotonicMilliseconds still reaches its deadline.
  clock_ += milliseconds;
  return false;
}

}  // namespace tavrik::testing
