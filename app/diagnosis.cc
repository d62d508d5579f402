/*
 * Turns the record of a failed step into one sentence that names the configuration key, the file
 * and the cause. explainFailure picks the route by the step's subject: the path keys go through
 * pathKeyOf and explainPathKey, the configuration file through explainConfigurationFile, and both
 * fall back on causeOf, which words the bare error code. The causes that need more than the code
 * are found by asking System again when the note is written, so they describe the host as it is
 * then, not as it was at the failure. Tests run from the special case to the general one, so their
 * order decides which sentence is given. No state is kept between calls.
 */
#include "app/diagnosis.h"

#include <algorithm>

#include "app/program.h"
#include "base/console/visible_text.h"
#include "base/host/stream_files.h"
#include "base/host/system.h"
#include "base/host/windows_devices.h"
#include "base/paths/names.h"

namespace tavrik {
namespace {

/// The configuration key that names the file a step works on.
struct PathKey {
  std::string_view key;   ///< empty for the configuration file itself
  std::string_view what;  ///< the file in words
  // Null, like note, for the configuration file itself; otherwise both point into the settings and
  // notes of the FailureContext and last no longer than those do.
  const Text* value;
  const PathKeyNote* note;
};

// The three path keys are the only subjects explainFailure passes here, so its callees use value
// and note without a null test. A new file subject needs its entry in ConfigurationKeys first, or
// it would get the null pointers of the last line.
PathKey pathKeyOf(Subject subject, const FailureContext& context) {
  for (const ConfigurationKey& key : ConfigurationKeys) {
    if (key.path != nullptr && key.file == subject) {
      return {key.name, key.what, &(context.settings.*key.path), &(context.notes.*key.note)};
    }
  }
  return {{}, "configuration file", nullptr, nullptr};
}

/// A configuration line as the note quotes it, every control byte made visible.
std::string quotedLine(std::string_view line) {
  // The quotes let a reader see blanks before the key, which are often the whole reason the line
  // did not count.
  std::string quoted(1, '"');
  quoted += visibleText(line);
  quoted += '"';
  return quoted;
}

/// A host path as a note shows it: a Windows path ("D:/BBS") in Windows
/// terms (D:\BBS), every control byte made visible.
std::string shown(std::string_view path) {
  std::string text(path);
  // Only a path that begins with a drive, a colon and a slash is turned; "/home/bbs" keeps its
  // slashes.
  if (text.size() >= 3 && text[1] == ':' && text[2] == '/') {
    std::replace(text.begin(), text.end(), '/', '\\');
  }
  return visibleText(text);
}

// Knows the host form with forward slashes: "/LOGS" and "D:/LOGS" are absolute, while "D:LOGS" and
// "LOGS/A.LOG" are not.
bool isAbsolute(std::string_view path) {
  return path.starts_with('/') || (path.size() >= 3 && path[1] == ':' && path[2] == '/');
}

/// The working directory in words, when the host gives no name for it.
std::string unnamedWorkingDirectory(System& system) {
  std::string path;
  // Call this after workingDirectory has failed: every result but NotFound, success included, gets
  // the words about a name that is too long.
  return system.workingDirectory(&path) == HostError::NotFound
             ? "the working directory, which was removed"
             : "the working directory, whose name is longer than the host can give";
}

bool workingDirectoryNamed(System& system) {
  std::string path;
  return system.workingDirectory(&path) == HostError::None;
}

/// A path as a note shows it; one from a working directory that has no name says so.
std::string place(System& system, const std::string& path) {
  // A relative path is shown bare while the working directory has a name. Without one, "SUB/A.LOG"
  // becomes "SUB/A.LOG in the working directory, which was removed", and an empty path gives the
  // directory's words alone.
  if (isAbsolute(path) || workingDirectoryNamed(system)) return shown(path);
  return (path.empty() ? "" : visibleText(path) + " in ") + unnamedWorkingDirectory(system);
}

/// True for a path of an entry right in a working directory that has no name.
bool rightInUnnamedWorkingDirectory(System& system, const std::string& path) {
  // With a slash in it, the path has a directory part of its own that can be the missing one, so
  // it does not count here.
  return !isAbsolute(path) && path.find('/') == std::string::npos && !workingDirectoryNamed(system);
}

/// The directory of a path as a note shows it.
std::string directoryOf(System& system, const std::string& path) {
  // parentOf is used only where the path is absolute or the working directory has a name;
  // otherwise the path is cut by hand: "SUB/A.LOG" goes on to place as "SUB", and "A.LOG" leaves
  // just the words for the directory.
  if (isAbsolute(path) || workingDirectoryNamed(system)) return shown(parentOf(path));
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? unnamedWorkingDirectory(system)
                                    : place(system, path.substr(0, slash));
}

/// The descriptor that a path of the proc file system's descriptor links
/// names ("/proc/self/fd/3"), or empty.
std::string descriptorNamed(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  std::string_view directory = path.substr(0, slash), number = path.substr(slash + 1);
  // "/proc/self/fd/3" gives "3"; "/proc/self/fd/" has an empty number and "/proc/self/fd/x" no
  // digits, so both give the empty text.
  bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
  bool procfs = directory == "/proc/self/fd" || directory == "/proc/thread-self/fd";
  return digits && procfs ? std::string(number) : std::string();
}

/// Why the walk stopped at a part of another user, by the owner rule.
std::string strangersPartNote(System& system, const RunError& error) {
  const StrangersPart& part = error.strangersPart;
  std::string name = system.userName(part.owner);
  std::string id = std::to_string(part.owner);
  // A user with a known name is shown as "user ann (1000)", one without as "user 1000", so the
  // number is there in both cases.
  std::string owner = "user " + (name.empty() ? id : visibleText(name) + " (" + id + ")");
  // error.path must name the link or directory at which the walk stopped, not the file that was
  // asked for, since both sentences are about that part.
  if (part.link) {
    return place(system, error.path) + " is a symbolic link of " + owner +
           " that leads to what someone else owns: a link of a user other than root and you is "
           "followed only to that user's own files and directories; name the link's target in "
           "the configuration instead";
  }
  return place(system, error.path) + " is a directory of " + owner +
         " that holds, on the name's way, what someone else owns: in a directory of a user "
         "other than root and you, only that user's own entries are used, as the owner can put "
         "any file in their place";
}

/// The drives the host has, each with the directory it stands for.
std::string driveRoots(System& system) {
  std::string list;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string root = system.driveRoot(drive);
    // An empty root means the host has no such drive; the rest are listed as "C: is /bbs, D: is
    // /logs".
    if (root.empty()) continue;
    if (!list.empty()) list += ", ";
    list += std::string(1, drive) + ": is " + shown(root);
  }
  return list.empty() ? "the host has no drives" : list;
}

bool isDirectory(System& system, const std::string& path) {
  FileInfo info;
  // info is read only once describeHostPath has succeeded; a path that cannot be described counts
  // as no directory.
  return !path.empty() && describeHostPath(system, path, &info) && info.directory;
}

/// True when path is the file (not a terminal or other device) that standard
/// output or standard error writes to.
bool takesConsoleText(System& system, const std::string& path) {
  FileInfo file;
  // The inner call takes a FileInfo and so is a different function from this one, not a recursion.
  return !path.empty() && describeHostPath(system, path, &file) && takesConsoleText(system, file);
}

/// The last part of a name, after its last "\\" or "/".
std::string_view lastPart(std::string_view name) {
  std::size_t split = name.find_last_of("/\\");
  // "LOGS\COM1" gives "COM1"; a name that ends in a separator gives the empty text.
  return split == std::string_view::npos ? name : name.substr(split + 1);
}

/// Which name rule name breaks, in words.
std::string nameRuleBroken(System& system, std::string_view name) {
  NameFault fault = brokenNameRule(system, name);
  switch (fault.rule) {
    case NameRule::ControlByte:
      return "the name holds a control byte such as a tab, which names may not hold";
    case NameRule::ForbiddenByte:
      return std::string("the name holds ") + fault.byte + ", which names may not hold (" +
             std::string(ForbiddenNameBytes) + ")";
    case NameRule::Wildcard:
      return "a name with * or ? can be looked for but not opened: give the file's own name";
    case NameRule::DotPart:
      return "a part that begins with a dot is taken only where that file or directory exists";
    case NameRule::AboveRoot: return "the name's .. goes above the root directory";
    case NameRule::PartTooLong: return "a part of the name is longer than the host takes";
    case NameRule::PathTooLong: return "the whole name is longer than the host takes";
    // None means that no rule explains the refusal, so the device names and then the general words
    // below are tried. Each other rule returns its own sentence above.
    case NameRule::None: break;
  }
  std::string_view device = windowsDeviceOf(lastPart(name));
  if (!device.empty() && device != NullDevice) {
    return visibleText(lastPart(name)) + " is " + std::string(device) +
           ", not a file: Windows gives no device but NUL as a file";
  }
  return "the host refuses the name (too long, or a loop of symbolic links)";
}

/// What a path that exists but could not be opened is, when it is no file.
std::string specialFileOf(System& system, const std::string& path) {
  FileInfo info;
  // Empty for a path that is absent, a regular file or a directory, which tells causeOf to use its
  // ordinary words.
  if (!describeHostPath(system, path, &info) || info.regular || info.directory) return {};
  if (info.characterDevice) return shown(path) + " is a device that does not answer";
  return shown(path) + " is a socket, not a file: it cannot be opened";
}

/// Why an open, read, write or close failed, in words, for the host path.
std::string causeOf(System& system, ErrorCode code, const std::string& path) {
  std::string name = place(system, path);
  std::string descriptor = descriptorNamed(path);
  // Stands before the switch because the ordinary words would speak of a missing file or directory
  // under /proc, where the real cause is a descriptor that the run was started without.
  if (!descriptor.empty() && (code == ErrorCode::FileNotFound || code == ErrorCode::PathNotFound)) {
    return name + " names descriptor " + descriptor + ", which this run was not given: start "
           "it with that descriptor open, as with " + descriptor + "<file or " + descriptor +
           ">file";
  }
  switch (code) {
    case ErrorCode::FileNotFound: {
      // The code alone does not prove that nothing is there: a socket or a silent device can end
      // in FileNotFound too, so the path is looked at before the note says that no such file
      // exists.
      std::string special = specialFileOf(system, path);
      return special.empty() ? "no such file in " + directoryOf(system, path) : special;
    }
    case ErrorCode::PathNotFound:
      // Without this test the note would say that the directory does not exist and name one that
      // has no name to give.
      if (rightInUnnamedWorkingDirectory(system, path)) {
        return unnamedWorkingDirectory(system) + ", can hold no file";
      }
      return "the directory " + directoryOf(system, path) + " does not exist";
    case ErrorCode::PathFileAccessError:
      // One code covers a directory given as a file and a refusal by permissions; looking at the
      // path tells them apart.
      if (isDirectory(system, path)) return name + " is a directory";
      return "access to " + name + " is denied (see its permissions and its directory's)";
    case ErrorCode::PermissionDenied: return name + " is on a read-only file system";
    case ErrorCode::DiskFull: return "the disk that holds " + name + " is full";
    case ErrorCode::TooManyFiles: return "no file handle or directory entry is left";
    case ErrorCode::DeviceIoError: return "the device of " + name + " reported an I/O error";
    case ErrorCode::DeviceUnavailable:
      return "there is no such drive (" + driveRoots(system) +
             "), and a name without a drive starts at the current directory";
    case ErrorCode::OutOfStringSpace: return "a line of " + name + " is too long to hold";
    default: return std::string(errorMessage(code));
  }
}

std::string_view verbOf(Action action) {
  switch (action) {
    case Action::Read: return "reading";
    case Action::Write: return "writing";
    case Action::Close: return "closing";
    // Takes in Find as well, so a failed search for the configuration file reads as "opening".
    default: return "opening";
  }
}

/// A path key without a value: the key is missing, misspelt or empty.
std::string explainEmptyPath(const PathKey& key, std::string_view configFileName) {
  std::string cfg = visibleText(configFileName);
  std::string k(key.key);
  // A line with the key and "=" outranks a near miss: the key was found and its value is empty, so
  // advice on how to spell it would mislead. The near miss comes next, and a file with neither
  // gets the general rule for keys.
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
  // On an open, this code stands for an empty path. It is tested before setting is built, as there
  // is no value to quote.
  if (error.step.action == Action::Open && error.code == ErrorCode::BadFileNameOrNumber) {
    return explainEmptyPath(key, context.configFileName);
  }
  // Settings keep a path in the case it was written in; the note shows it in upper case, like the
  // configuration file's name beside it.
  std::string setting = std::string(key.key) + "=" + visibleText(upperCase(*key.value)) + " in " +
                        visibleText(context.configFileName);
  if (error.code == ErrorCode::BadFileName) {
    return setting + ": " + nameRuleBroken(system, *key.value);
  }
  // Must come before the next test, which has the same code but blames another file of the run.
  if (error.code == ErrorCode::FileAlreadyOpen && takesConsoleText(system, error.path)) {
    return setting + ": that file is where this run's standard output or standard error goes; "
                     "give the report a file of its own";
  }
  if (error.code == ErrorCode::FileAlreadyOpen) {
    // Follows the order of opening in Program: the log, the plain report, then the ANSI report.
    // The plain report can clash only with the log, the ANSI report with either; a change in that
    // order must be made here too.
    std::string_view others =
        error.step.subject == Subject::AnsiReport ? "the log or the plain report" : "the log";
    return setting + ": that file is " + std::string(others) +
           " (by another spelling or a link); give each file a name of its own";
  }
  // Stands before the wording by code, which would not say whose link or directory stopped the
  // walk.
  if (error.strangersPart.met) return setting + ": " + strangersPartNote(system, error);
  // Past the open, the note also says what was being done and to which host path, since that path
  // can differ from the value in the setting.
  if (error.step.action != Action::Open) {
    std::string cause = error.overFileSizeLimit
                            ? shown(error.path) + " has reached the file-size limit (ulimit -f)"
                            : causeOf(system, error.code, error.path);
    return std::string(verbOf(error.step.action)) + " " + place(system, error.path) + " (" +
           setting + "): " + cause;
  }
  return setting + ": " + causeOf(system, error.code, error.path);
}

/// A switch as a person types it: in small letters.
std::string typed(std::string_view option) {
  std::string text(option);
  for (char& c : text) {
    // Only A to Z change; other bytes stay as they are, whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

/// The note on a command line given where an option was looked for.
std::string unknownOption(std::string_view text) {
  // The bracket opened here is closed in the return below. The first spelling stands outside it
  // and the rest inside, so HelpSwitches must hold at least one entry.
  std::string help = typed(HelpSwitches.front()) + " (or ";
  for (std::size_t i = 1; i < HelpSwitches.size(); ++i) {
    help += (i > 1 ? ", " : "") + typed(HelpSwitches[i]);
  }
  return "unknown option " + visibleText(text) + "; tavrik takes one of: a configuration file's "
         "name; " + help + ") for the help text; " + typed(VersionSwitch);
}

/// True when a word of the command line looks like an option: -x, --word, --word=value.
bool looksLikeOption(std::string_view word) {
  // "-" and "--" alone are no options; "-X" and "--X" are.
  return word.size() >= 2 && word[0] == '-' && (word[1] != '-' || word.size() >= 3);
}

std::string explainConfigurationFile(System& system, const RunError& error,
                                     std::string_view configFileName) {
  std::string name = visibleText(configFileName);
  // An option typed where the file name belongs can fail as a bad file name; it gets the list of
  // what is accepted rather than a rule about names.
  if (error.code == ErrorCode::BadFileName && looksLikeOption(configFileName)) {
    return unknownOption(configFileName);
  }
  if (error.code == ErrorCode::BadFileName) {
    return name + ": " + nameRuleBroken(system, configFileName);
  }
  if (error.strangersPart.met) {
    return std::string(verbOf(error.step.action)) + " the configuration file " + name + ": " +
           strangersPartNote(system, error);
  }
  // Some failures carry no host path; the name as it was looked for then stands in for it.
  std::string path = error.path.empty() ? std::string(configFileName) : error.path;
  return std::string(verbOf(error.step.action)) + " the configuration file " +
         place(system, path) + ": " + causeOf(system, error.code, path);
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
    // Program reports a failed allocation with this subject; its error code and path add nothing,
    // so they are left out.
    case Subject::Memory: return "out of memory";
    default:
      return "an internal step failed (" + std::string(errorMessage(error.code)) + ")";
  }
}

std::string explainMissingConfiguration(System& system, std::string_view configFileName) {
  std::string name = upperCase(configFileName);
  if (name.starts_with('-')) return unknownOption(name);
  std::size_t split = name.find_last_of("/\\");
  // "BBS\MY.CFG" is split into the leaf "MY.CFG" and the directory "BBS\"; a name without a
  // separator is its own leaf and was looked for in the working directory.
  std::string leaf = split == std::string::npos ? name : name.substr(split + 1);
  std::string directory;
  bool named = system.workingDirectory(&directory) == HostError::None;
  if (split != std::string::npos) {
    try {
      // The separator is passed along so that "/MY.CFG" asks for the root "/" and not for an empty
      // name.
      directory = completeName(system, name.substr(0, split + 1), {Subject::Configuration,
                                                                  Action::Find});
    } catch (const RunError&) {
      // A directory that cannot be completed is shown as it was given. Letting the error out would
      // replace this note with an error report.
      directory = name.substr(0, split + 1);
    }
  }
  // A name with a directory of its own does not need the working directory's words, even when that
  // has no name.
  bool unnamedHere = !named && split == std::string::npos;
  std::string note = "no configuration file: looked for " + visibleText(leaf) + " in " +
                     (unnamedHere ? unnamedWorkingDirectory(system) : place(system, directory));
  if (!unnamedHere && !isDirectory(system, directory)) note += ", a directory that does not exist";
  if (name.find(' ') != std::string::npos) {
    note += " (the whole command line, blanks included, is the one name of the configuration "
            "file)";
  }
  return note;
}

std::string explainOptionsIn(std::string_view configFileName) {
  std::string name = upperCase(configFileName);
  if (name.starts_with('-')) return {};  // the whole name is told as one unknown option
  std::string options;
  std::size_t count = 0;
  for (std::size_t start = 0; start < name.size();) {
    // find gives npos at the last word, so min brings the end back to the size of the name. Two
    // blanks in a row make an empty word, which looksLikeOption turns down.
    std::size_t end = std::min(name.find(' ', start), name.size());
    std::string_view word = std::string_view(name).substr(start, end - start);
    // "A.CFG -X --LOG=1" gives "-X, --LOG=1" with a count of 2; the count rises only for words
    // that are taken, so the first of them gets no comma.
    if (looksLikeOption(word)) options += (count++ == 0 ? "" : ", ") + std::string(word);
    start = end + 1;
  }
  if (count == 0) return {};
  std::string note = unknownOption(options);
  // For two or more, the head "unknown option" is cut off and its plural put in front. This relies
  // on unknownOption beginning with exactly those words; change both together.
  return count == 1 ? note : "unknown options" + note.substr(std::string_view("unknown option").size());
}

// manual goes in as given, without visibleText, so the caller must pass printable text.
std::string explainManual(std::string_view manual) {
  return "the keys of the configuration file, the log lines and the reports are described in "
         "the manual: " + std::string(manual);
}
}  // namespace tavrik
