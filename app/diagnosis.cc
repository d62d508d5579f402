#include "app/diagnosis.h"

#include "base/names.h"

namespace tavrik {
namespace {

/// Bytes that no name part may hold, as the name rules list them.
constexpr std::string_view ForbiddenBytes = "\"+,:;<=>[]|";

/// The configuration key that names the file a step works on.
struct PathKey {
  std::string_view key;   ///< empty for the configuration file itself
  std::string_view what;  ///< the file in words
  const Text* value;
  const PathKeyNote* note;
};

PathKey pathKeyOf(Subject subject, const FailureContext& context) {
  const RunSettings& s = context.settings;
  const ConfigurationNotes& n = context.notes;
  switch (subject) {
    case Subject::Log: return {"LOGPATH", "log", &s.logPath, &n.logPath};
    case Subject::PlainReport:
      return {"OUTPUTASCII", "plain report", &s.outputAsciiPath, &n.outputAsciiPath};
    case Subject::AnsiReport:
      return {"OUTPUTANSI", "ANSI report", &s.outputAnsiPath, &n.outputAnsiPath};
    default: return {{}, "configuration file", nullptr, nullptr};
  }
}

/// text up to its first control byte, so that a note stays one line.
std::string oneLine(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x20) return std::string(text.substr(0, i)) + "...";
  }
  return std::string(text);
}

/// A configuration line as the note quotes it: tabs shown as \t, one line.
std::string quotedLine(std::string_view line) {
  std::string shown;
  for (char c : line) shown += c == '\t' ? std::string("\\t") : std::string(1, c);
  return "\"" + oneLine(shown) + "\"";
}

std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool isDirectory(System& system, const std::string& path) {
  FileInfo info;
  return !path.empty() && system.statPath(path, &info) == 0 && info.directory;
}

/// True when path is the file (not a terminal or other device) that standard
/// output or standard error writes to.
bool takesConsoleText(System& system, const std::string& path) {
  FileInfo file;
  if (path.empty() || system.statPath(path, &file) != 0) return false;
  for (int fd : {1, 2}) {
    FileInfo stream;
    if (system.statDescriptor(fd, &stream) == 0 && !stream.characterDevice &&
        stream.device == file.device && stream.inode == file.inode) {
      return true;
    }
  }
  return false;
}

bool hasDotLedPart(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    bool startsPart = i == 0 || name[i - 1] == '/' || name[i - 1] == '\\';
    if (!startsPart || name[i] != '.') continue;
    std::string_view rest = name.substr(i);
    std::string_view part = rest.substr(0, rest.find_first_of("/\\"));
    if (part != "." && part != "..") return true;
  }
  return false;
}

/// Which name rule name breaks, in words.
std::string nameRuleBroken(std::string_view name) {
  if (name.find('\n') != std::string_view::npos) {
    return "the name runs on over several lines: lines end at CR, so a file with LF line "
           "ends reads as one line";
  }
  bool hasDrive = name.size() >= 2 && name[1] == ':';
  std::string_view rest = hasDrive ? name.substr(2) : name;
  for (char c : rest) {
    if (static_cast<unsigned char>(c) < 0x20) {
      return "the name holds a control byte such as a tab, which names may not hold";
    }
    if (ForbiddenBytes.find(c) != std::string_view::npos) {
      return std::string("the name holds ") + c + ", which names may not hold (" +
             std::string(ForbiddenBytes) + ")";
    }
  }
  if (rest.find_first_of("*?") != std::string_view::npos) {
    return "a name with * or ? can be looked for but not opened: give the file's own name";
  }
  if (hasDotLedPart(rest)) {
    return "a part that begins with a dot is taken only where that file or directory exists";
  }
  return "the name is too long, or .. goes above the root directory";
}

/// Why an open, read, write or close failed, in words, for the host path.
std::string causeOf(System& system, ErrorCode code, const std::string& path) {
  switch (code) {
    case ErrorCode::FileNotFound: return "no such file in " + parentOf(path);
    case ErrorCode::PathNotFound: return "the directory " + parentOf(path) + " does not exist";
    case ErrorCode::PathFileAccessError:
      if (isDirectory(system, path)) return path + " is a directory";
      return "access to " + path + " is denied (see its permissions and its directory's)";
    case ErrorCode::PermissionDenied: return path + " is on a read-only file system";
    case ErrorCode::DiskFull: return "the disk that holds " + path + " is full";
    case ErrorCode::TooManyFiles: return "no file handle or directory entry is left";
    case ErrorCode::DeviceIoError: return "the device of " + path + " reported an I/O error";
    case ErrorCode::DeviceUnavailable:
      return "there is no such drive: C: is the root directory, and a name without a drive "
             "starts at the current directory";
    case ErrorCode::OutOfStringSpace: return "a line of " + path + " is too long to hold";
    default: return std::string(errorMessage(code));
  }
}

std::string_view verbOf(Action action) {
  switch (action) {
    case Action::Read: return "reading";
    case Action::Write: return "writing";
    case Action::Close: return "closing";
    default: return "opening";
  }
}

/// A path key without a value: the key is missing, misspelt or empty.
std::string explainEmptyPath(const PathKey& key, std::string_view configFileName) {
  std::string cfg(configFileName);
  std::string k(key.key);
  if (key.note->given) {
    return k + "= in " + cfg + " is empty: give the " + std::string(key.what) +
           "'s file name after the =";
  }
  if (!key.note->nearMiss.empty()) {
    return cfg + " has no " + k + "= line: " + quotedLine(key.note->nearMiss) +
           " is not one (write " + k + "=value, with no blank before or after the key)";
  }
  return cfg + " has no " + k +
         "= line (keys must stand at the start of a line, as KEY=value)";
}

std::string explainPathKey(System& system, const RunError& error, const PathKey& key,
                           const FailureContext& context) {
  if (error.step.action == Action::Open && error.code == ErrorCode::BadFileNameOrNumber) {
    return explainEmptyPath(key, context.configFileName);
  }
  std::string setting = std::string(key.key) + "=" + oneLine(*key.value) + " in " +
                        std::string(context.configFileName);
  if (error.code == ErrorCode::BadFileName) return setting + ": " + nameRuleBroken(*key.value);
  if (error.code == ErrorCode::FileAlreadyOpen && takesConsoleText(system, error.path)) {
    return setting + ": that file is where this run's standard output or standard error goes; "
                     "give the report a file of its own";
  }
  if (error.code == ErrorCode::FileAlreadyOpen) {
    std::string_view others =
        error.step.subject == Subject::AnsiReport ? "the log or the plain report" : "the log";
    return setting + ": that file is " + std::string(others) +
           " (by another spelling or a link); give each file a name of its own";
  }
  if (error.step.action != Action::Open) {
    return std::string(verbOf(error.step.action)) + " " + error.path + " (" + setting +
           "): " + causeOf(system, error.code, error.path);
  }
  return setting + ": " + causeOf(system, error.code, error.path);
}

std::string explainConfigurationFile(System& system, const RunError& error,
                                     std::string_view configFileName) {
  std::string name = oneLine(configFileName);
  if (error.code == ErrorCode::BadFileName) return name + ": " + nameRuleBroken(configFileName);
  std::string path = error.path.empty() ? name : error.path;
  return std::string(verbOf(error.step.action)) + " the configuration file " + path + ": " +
         causeOf(system, error.code, path);
}

}  // namespace

std::string explainFailure(System& system, const RunError& error, const FailureContext& context) {
  switch (error.step.subject) {
    case Subject::Configuration:
      return explainConfigurationFile(system, error, context.configFileName);
    case Subject::Log:
    case Subject::PlainReport:
    case Subject::AnsiReport:
      return explainPathKey(system, error, pathKeyOf(error.step.subject, context), context);
    case Subject::Memory: return "out of memory";
    default:
      return "an internal step failed (" + std::string(errorMessage(error.code)) + ")";
  }
}

std::string explainMissingConfiguration(System& system, std::string_view configFileName) {
  std::string name = upperCase(configFileName);
  std::size_t split = name.find_last_of("/\\");
  std::string leaf = split == std::string::npos ? name : name.substr(split + 1);
  std::string directory = system.workingDirectory();
  if (split != std::string::npos) {
    try {
      directory = completeName(system, name.substr(0, split + 1), {Subject::Configuration,
                                                                  Action::Find});
    } catch (const RunError&) {
      directory = name.substr(0, split + 1);
    }
  }
  std::string note =
      "no configuration file: looked for " + oneLine(leaf) + " in " + oneLine(directory);
  if (!isDirectory(system, directory)) note += ", a directory that does not exist";
  return note;
}

std::string explainLineFeeds(std::string_view fileName) {
  return oneLine(fileName) +
         " has LF line ends but no CR, so it was read as one line; convert it with unix2dos "
         "or sed 's/$/\\r/'";
}

}  // namespace tavrik
