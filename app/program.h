// The program flow: the help path, the missing-configuration path and the
// normal run, each ending with the closing banner.
#pragma once

#include <array>
#include <string_view>

namespace tavrik {

class System;
class TerminalHost;

/// The spellings of the help switch, as the upper-cased command line holds
/// them; the first is the one that the notes name first.
inline constexpr std::array<std::string_view, 5> HelpSwitches = {"-H", "/H", "-?", "/?", "--HELP"};
/// The switch that prints the name and version and does nothing else.
inline constexpr std::string_view VersionSwitch = "--VERSION";

/// How a run ended: an exit code, or a signal that the process must end by.
struct RunOutcome {
  int exitCode = 0;
  int signal = 0;
};

/// Runs the program for the command-line text on the host's files and terminal.
RunOutcome runProgram(System& system, TerminalHost& terminal, std::string_view commandLine);

}  // namespace tavrik
