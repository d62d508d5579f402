// Steps on the open files that tests take again and again.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors/errors.h"
#include "base/files/file_table.h"
#include "base/files/line_decoder.h"
#include "base/files/report_writer.h"

namespace tavrik::testing {

/// The lines that a decoder gives up to its end; a line it says is free of
/// line breaks must hold none, as the echo copies it unlooked.
inline std::vector<std::string> linesOf(LineDecoder& decoder) {
  std::vector<std::string> lines;
  for (DecodedLine line; decoder.next(line);) {
    EXPECT_TRUE(!line.breakFree || line.text.find_first_of("\r\n") == std::string_view::npos)
        << "line " << lines.size() << " holds a line break";
    lines.emplace_back(line.text);
  }
  return lines;
}

inline std::vector<std::string> linesOf(FileTable& files, int channel) {
  return linesOf(files.readerOf(channel));
}

/// Writes text and CR LF to the file open for writing under channel.
inline void writeLine(FileTable& files, int channel, std::string_view text) {
  ReportWriter& writer = files.writerOf(channel);
  writer.endLine(writer.putInLine(writer.beginLine(), text));
}

/// The code that step stops the run with.
inline ErrorCode failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunError& error) {
    return error.code;
  }
  ADD_FAILURE() << "no failure";
  return ErrorCode::Overflow;
}

}  // namespace tavrik::testing
