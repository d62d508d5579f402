// A host for tests whose standard output is a terminal.
#pragma once

#include "tests/unit/fake_system.h"

namespace tavrik::testing {

/// A host whose standard output is a 25-row terminal.
class TerminalSystem : public FakeSystem {
 public:
  int rows = 25;
  bool isTerminal(int fd) override { return fd == 1; }
  int terminalRows(int) override { return rows; }
};

}  // namespace tavrik::testing
