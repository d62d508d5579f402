// The command line as one text.
#pragma once

#include "base/text/text.h"

namespace tavrik {

/// The arguments after the program's name joined by single blanks, without
/// leading blanks, cut at a CR or a NUL, with a to z upper-cased.
Text commandLineText(int argc, const char* const* argv);

/// As commandLineText, with the case of every byte as it was typed, so that a
/// name can be matched to the file of that exact spelling first.
Text commandLineSpelling(int argc, const char* const* argv);

}  // namespace tavrik
