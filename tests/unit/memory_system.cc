#include "tests/unit/memory_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavrik::testing {
namespace {

constexpr int StandardOutput = 1;
constexpr std::uint64_t Device = 1;

std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

MemorySystem::MemorySystem() { makeNode("/", true); }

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

int MemorySystem::lookUp(const std::string& path, Node** node) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    auto above = nodes_.find(path.substr(0, slash));
    if (above == nodes_.end()) return -ENOENT;
    if (!above->second.directory) return -ENOTDIR;
  }
  auto found = nodes_.find(path);
  if (found == nodes_.end()) return -ENOENT;
  *node = &found->second;
  return 0;
}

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
  addDirectory(parentOf(full));
  makeNode(full, false).bytes = std::move(bytes);
}

const std::string* MemorySystem::fileBytes(const std::string& path) const {
  auto found = nodes_.find(absolute(path));
  return found == nodes_.end() || found->second.directory ? nullptr : &found->second.bytes;
}

void MemorySystem::changeDirectory(const std::string& path) {
  addDirectory(path);
  workingDirectory_ = absolute(path);
}

int MemorySystem::adopt(const std::string& path, bool writing) {
  int fd = nextDescriptor_++;
  open_[fd] = OpenFile{path, 0, writing};
  return fd;
}

MemorySystem::OpenFile* MemorySystem::openFile(int fd) {
  auto found = open_.find(fd);
  return found == open_.end() ? nullptr : &found->second;
}

int MemorySystem::openForReading(const std::string& path) {
  std::string full = absolute(path);
  Node* node = nullptr;
  if (int result = lookUp(full, &node); result != 0) return result;
  return adopt(full, false);  // a directory opens too, as with open(2), and fails to read
}

int MemorySystem::openForWriting(const std::string& path) {
  std::string full = absolute(path);
  Node* node = nullptr;
  if (int result = lookUp(full, &node); result != 0) return result;
  if (node->directory) return -EISDIR;
  return adopt(full, true);
}

int MemorySystem::createForWriting(const std::string& path) {
  std::string full = absolute(path);
  Node* node = nullptr;
  int result = lookUp(full, &node);
  if (result == 0) return -EEXIST;
  if (result != -ENOENT) return result;
  Node* parent = nullptr;
  if (int above = lookUp(parentOf(full), &parent); above != 0) return above;
  if (!parent->directory) return -ENOTDIR;
  makeNode(full, false);
  return adopt(full, true);
}

long MemorySystem::read(int fd, char* data, std::size_t size) {
  OpenFile* file = openFile(fd);
  if (file == nullptr || file->writing) return -EBADF;
  const Node& node = nodes_.at(file->path);
  if (node.directory) return -EISDIR;
  std::size_t left = node.bytes.size() - std::min(file->offset, node.bytes.size());
  std::size_t count = std::min(size, left);
  if (readLimit != 0) count = std::min(count, readLimit);
  std::memcpy(data, node.bytes.data() + file->offset, count);
  file->offset += count;
  return static_cast<long>(count);
}

long MemorySystem::writeStream(int fd, const char* data, std::size_t size) {
  if (fd != StandardOutput) return -EBADF;
  standardOutput.append(data, size);
  return static_cast<long>(size);
}

long MemorySystem::write(int fd, const char* data, std::size_t size) {
  OpenFile* file = openFile(fd);
  if (file == nullptr || !file->writing) return -EBADF;
  std::string& bytes = nodes_.at(file->path).bytes;
  if (bytes.size() < file->offset + size) bytes.resize(file->offset + size);
  bytes.replace(file->offset, size, data, size);
  file->offset += size;
  return static_cast<long>(size);
}

int MemorySystem::truncate(int fd, std::uint64_t length) {
  OpenFile* file = openFile(fd);
  if (file == nullptr) return -EBADF;
  if (!file->writing) return -EINVAL;
  std::string& bytes = nodes_.at(file->path).bytes;
  bytes.resize(std::min<std::uint64_t>(bytes.size(), length));
  return 0;
}

int MemorySystem::close(int fd) { return open_.erase(fd) == 1 ? 0 : -EBADF; }

int MemorySystem::statDescriptor(int fd, FileInfo* info) {
  OpenFile* file = openFile(fd);
  if (file == nullptr) return -EBADF;
  const Node& node = nodes_.at(file->path);
  *info = FileInfo{Device, node.inode, node.bytes.size(), !node.directory, node.directory};
  return 0;
}

int MemorySystem::statPath(const std::string& path, FileInfo* info) {
  Node* node = nullptr;
  if (int result = lookUp(absolute(path), &node); result != 0) return result;
  *info = FileInfo{Device, node->inode, node->bytes.size(), !node->directory, node->directory};
  return 0;
}

int MemorySystem::listDirectory(const std::string& path, std::vector<std::string>* names) {
  std::string full = absolute(path);
  Node* node = nullptr;
  if (int result = lookUp(full, &node); result != 0) return result;
  if (!node->directory) return -ENOTDIR;
  std::string prefix = full == "/" ? full : full + "/";
  names->clear();
  for (auto entry = nodes_.upper_bound(prefix);
       entry != nodes_.end() && entry->first.starts_with(prefix); ++entry) {
    std::string name = entry->first.substr(prefix.size());
    if (name.find('/') == std::string::npos) names->push_back(std::move(name));
  }
  return 0;
}

int MemorySystem::openControllingTerminal() { return -ENXIO; }

bool MemorySystem::waitForKey(int, int milliseconds) {
  clock_ += milliseconds;
  return false;
}

}  // namespace tavrik::testing
