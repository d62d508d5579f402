// The shapes that nearly every transfer, protocol and caller line of a log has,
// cut straight from the anchors that the block pass found in them.
#pragma once

#include <cstddef>
#include <string_view>

#include "scan/scanner.h"

namespace tavrik {

/// How many anchors a line holds (any count above two may stand for more),
/// and the place of the first.
struct FirstAnchors {
  std::size_t count = 0;
  std::size_t place = 0;
};

/// What a usual line gave: nothing (not a usual line: the scanner must look
/// at it), or that it is or is not a transfer line.
enum class UsualLine { NotUsual, Transfer, NotTransfer };

/// Updates state from a line whose anchors are given when it has one of the
/// usual shapes, exactly as scanLogLine would:
/// "<prefix>Downloads <digits> kilobytes, <digits> cps..." (or "Uploads "),
/// "<prefix>Download (<protocol>)..." (or "Upload (", or "[" and "]"), each
/// with or without a blank before its first word,
/// "<prefix>  User: <name> at <baud> baud..." (or "NewUser: "), with no
/// anchor but those of their markers. breakFree says that the line holds no CR or LF.
UsualLine cutUsualLine(ScanState& state, std::string_view line, bool breakFree, const FirstAnchors& anchors);

}  // namespace tavrik
