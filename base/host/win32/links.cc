/*
 * Reads where symbolic links and junctions lead, checks an opened file against the entry expected,
 * and finds the root of a path. linkTarget takes the raw reparse data, cuts out the substitute
 * name, turns an NT name into a host path unless the target is relative, and only then narrows it
 * to the ANSI code page with forward slashes. isEntryOf goes the other way: it widens the name and
 * compares it with the final paths of both handles. No state is shared between calls.
 */
#include "base/host/win32/links.h"

#include <windows.h>
#include <winioctl.h>

#include <cctype>
#include <cstring>
#include <cwctype>
#include <vector>

namespace tavrik {
namespace {

/// The fixed part of a reparse point's data; the names follow it.
struct ReparseHeader {
  // Filled by a plain copy of the bytes that Windows returns, so the order and widths of the
  // fields must stay.
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  // Offsets and lengths count bytes, not characters, and start where the names start.
  WORD substituteOffset;
  WORD substituteLength;
  WORD printOffset;
  WORD printLength;
};

/// A symbolic link's flag for a target relative to the link's directory.
constexpr DWORD RelativeTarget = 1;

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

/// The text in the ANSI code page that the program's names use; false when
/// a character has no place in it.
bool narrow(const std::wstring& text, std::string* result) {
  BOOL lost = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a character could turn into a similar one, and the path would
  // name another file.
  int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                 nullptr, 0, nullptr, &lost);
  // Size 0 is a failure only for text that is not empty.
  if (lost || (size == 0 && !text.empty())) return false;
  result->assign(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      result->data(), size, nullptr, &lost);
  return !lost;
}

/// The substitute name of a link's reparse data, and whether it is relative.
bool substituteName(const std::vector<char>& data, DWORD got, std::wstring* name, bool* relative) {
  if (got < sizeof(ReparseHeader)) return false;
  ReparseHeader header;
  std::memcpy(&header, data.data(), sizeof header);
  std::size_t names = sizeof header;
  *relative = false;
  // A symbolic link has four bytes of flags before its names and a junction has none, so the names
  // start at 20 or at 16.
  if (header.tag == IO_REPARSE_TAG_SYMLINK) {
    DWORD flags = 0;
    if (got < names + sizeof flags) return false;
    std::memcpy(&flags, data.data() + names, sizeof flags);
    *relative = (flags & RelativeTarget) != 0;
    names += sizeof flags;
  } else if (header.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return false;
  }
  std::size_t start = names + header.substituteOffset;
  // Checked against the bytes received, not the buffer's size. For a symbolic link with offset 0
  // and length 12, the name runs from 20 to 32 and has six characters; an odd length would split
  // one.
  if (start + header.substituteLength > got || header.substituteLength % 2 != 0) return false;
  name->resize(header.substituteLength / 2);
  std::memcpy(name->data(), data.data() + start, header.substituteLength);
  return true;
}

/// The host path of an NT name ("\??\C:\BBS", "\??\UNC\SERVER\SHARE"); empty for
/// one that no drive or share names (a volume's GUID).
std::wstring hostPathOfNtName(const std::wstring& name) {
  const std::wstring prefix = L"\\??\\";
  if (name.compare(0, prefix.size(), prefix) != 0) return {};
  std::wstring rest = name.substr(prefix.size());
  if (rest.compare(0, 4, L"UNC\\") == 0) return L"\\\\" + rest.substr(4);
  // The backslash is required, as "C:" without it would depend on the drive's current directory.
  bool drive = rest.size() >= 3 && iswalpha(rest[0]) && rest[1] == L':' && rest[2] == L'\\';
  if (!drive) return {};
  rest[0] = static_cast<wchar_t>(towupper(rest[0]));
  return rest;
}

/// The final path of a handle with its drive or share, without the "\\?\" prefix.
bool finalPath(HANDLE handle, std::wstring* path) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    DWORD size = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) return false;
    // On success the size leaves out the terminating null; when the buffer is too short it is the
    // size needed, and the loop tries again.
    if (size < buffer.size()) {
      path->assign(buffer.data(), size);
      break;
    }
    buffer.resize(size + 1);
  }
  // The longer prefix is tested first, since it also begins with the shorter one.
  if (path->compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    *path = L"\\\\" + path->substr(8);
  } else if (path->compare(0, 4, L"\\\\?\\") == 0) {
    path->erase(0, 4);
  }
  return true;
}

bool sameIgnoringCase(const std::wstring& one, const std::wstring& other) {
  return CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(),
                              static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool linkTarget(void* handle, std::string* target) {
  std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  // The handle must have been opened with FILE_FLAG_OPEN_REPARSE_POINT; otherwise it is the
  // target's and has no link data to give.
  if (!DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                       static_cast<DWORD>(data.size()), &got, nullptr)) {
    return false;
  }
  std::wstring name;
  bool relative = false;
  if (!substituteName(data, got, &name, &relative)) return false;
  std::wstring path = relative ? name : hostPathOfNtName(name);
  if (path.empty() || !narrow(path, target)) return false;
  for (char& c : *target) {
    if (c == '\\') c = '/';
  }
  return true;
}

bool isEntryOf(void* file, void* directory, const std::string& name) {
  if (GetFileType(file) != FILE_TYPE_DISK) return true;
  std::wstring filePath, directoryPath;
  if (!finalPath(file, &filePath) || !finalPath(directory, &directoryPath)) return false;
  // Only a root such as "C:\" ends in a backslash already. "C:\BBS" and "log" match the file
  // "C:\BBS\LOG". The final path is normalized to long names, so a short name does not match.
  if (directoryPath.empty() || directoryPath.back() != L'\\') directoryPath += L'\\';
  return sameIgnoringCase(filePath, directoryPath + wide(name));
}

std::string rootOfWindowsPath(const std::string& path) {
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      path[2] == '/') {
    return path.substr(0, 3);
  }
  if (path.compare(0, 2, "//") == 0) {
    std::size_t server = path.find('/', 2);
    std::size_t share = server == std::string::npos ? server : path.find('/', server + 1);
    // In "//SERVER/SHARE/LOG" the slashes are found at 8 and 14, so the root is the first 15
    // characters. "//SERVER/SHARE" only gains its slash.
    return share == std::string::npos ? path + "/" : path.substr(0, share + 1);
  }
  return !path.empty() && path.front() == '/' ? "/" : "";
}

}  // namespace tavrik
