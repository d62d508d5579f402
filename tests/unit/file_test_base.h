// A test in a temporary working directory of its own, on the real disk with faults to inject.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/temporary_directory.h"
#include "tests/unit/fake_system.h"

namespace tavrik::testing {

class FileTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names are matched part by part from the root; a relative name avoids case twins there.
    dir_ = workingDirectory_.enter("tavrik-lf-");
    ASSERT_FALSE(dir_.empty());
  }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  testing::TemporaryWorkingDirectory workingDirectory_;
  testing::FakeSystem system_;
  std::string dir_;
};

}  // namespace tavrik::testing
