// The command line as the one text that names the configuration file.
#include "base/host/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrik {
namespace {

// Compares the text built from an argument list with the bytes expected; textOf puts a program
// name in front, which must not show up in the result.
Text textOf(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "tavrik");
  return commandLineText(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, ArgumentsJoinedTrimmedOnTheLeftAndUpperCased) {
  struct Case {
    std::vector<const char*> arguments;
    Text text;
  };
  // Trimming comes after joining: "" and "x" join to " x", which gives "X". A tab is not trimmed,
  // a CR ends the text, and the byte 0x82 has no upper case here.
  const Case cases[] = {
      {{}, ""},
      {{"-h"}, "-H"},
      {{"  Sample.CFG  "}, "SAMPLE.CFG  "},
      {{"-h", ""}, "-H "},
      {{"my", "file.cfg"}, "MY FILE.CFG"},
      {{"", "x"}, "X"},
      {{"\tx.cfg"}, "\tX.CFG"},
      {{"a\rb"}, "A"},
      {{"caf\x82.cfg"}, "CAF\x82.CFG"},
  };
  for (const auto& c : cases) EXPECT_EQ(textOf(c.arguments), c.text);
}

TEST(CommandLine, TheSpellingKeepsTheCaseAsTyped) {
  std::vector<const char*> arguments = {"tavrik", "  /tmp/My", "x.cfg "};
  EXPECT_EQ(commandLineSpelling(static_cast<int>(arguments.size()), arguments.data()),
            "/tmp/My x.cfg ");
  EXPECT_EQ(commandLineText(static_cast<int>(arguments.size()), arguments.data()),
            "/TMP/MY X.CFG ");
}

}  // namespace
}  // namespace tavrik
