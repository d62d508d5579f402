// Console: the colour text console on an 80-column line. On a terminal each
// byte shows its code page 437 glyph; redirected output gets plain bytes.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/system.h"

namespace tavrik {

/// A fixed text of a console line, kept in a slot of its own so that it is
/// moved as whole words.
struct LineLabel {
  static constexpr std::size_t Slot = 16;
  std::array<char, Slot> bytes{};
  std::size_t size = 0;

  constexpr std::string_view text() const { return {bytes.data(), size}; }
};

/// What ends a console line of fields: its line end, or that and an empty line.
enum class LineEnd { Single, ThenEmptyLine };

/// The fixed texts of a console line whose fields vary: a label before each
/// field and one after the last, and its end. A label holds at most
/// LineLabel::Slot bytes and no byte below 0x20, which the compiler checks.
/// A field marked made is one that the program makes itself and that never
/// holds a byte below 0x20: it is copied without a look at its bytes.
template <std::size_t Fields>
struct LineShape {
  std::array<LineLabel, Fields + 1> labels;
  std::size_t labelBytes = 0;  // of all labels together
  LineEnd end = LineEnd::Single;
  std::array<bool, Fields> made{};

  consteval explicit LineShape(const std::array<std::string_view, Fields + 1>& texts,
                               LineEnd lineEnd = LineEnd::Single,
                               const std::array<bool, Fields>& madeFields = {})
      : labels(), end(lineEnd), made(madeFields) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].size() > LineLabel::Slot) throw "a label longer than its slot";
      for (std::size_t at = 0; at < texts[i].size(); ++at) {
        if (static_cast<unsigned char>(texts[i][at]) < 0x20) throw "a control byte in a label";
        labels[i].bytes[at] = texts[i][at];
      }
      labels[i].size = texts[i].size();
      labelBytes += texts[i].size();
    }
  }
};

class Console {
 public:
  explicit Console(System& system);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// Makes sure the screen is in colour text mode.
  void setTextMode();
  /// Blanks the print area in the current colours and puts the cursor home.
  void clearScreen();
  /// Sets the colours of later text; code 5 for a foreground above 31 or a
  /// background above 15.
  void setColor(int foreground, std::optional<int> background = std::nullopt);
  /// Writes text; a text that does not fit on the rest of the line begins a new line.
  void writeText(std::string_view text);
  /// writeText, then a line end.
  void writeLine(std::string_view text = {});
  /// writeText of the shape's labels and the fields in turn, then writeLine
  /// of nothing, twice when an empty line follows; a line that fits goes out
  /// in one piece. Made for one to four fields.
  template <std::size_t Fields>
  void writeLineOfFields(const LineShape<Fields>& shape,
                         const std::array<std::string_view, Fields>& fields);
  /// Writes out what is buffered, so that someone watching sees it now.
  void writeOut();
  /// Starts a tone of frequency Hz for ticks of the 18.2 Hz clock; returns at once.
  void playTone(int frequency, int ticks);
  /// Waits the seconds or until a key is pressed; the key stays unread.
  void waitSecondsOrKey(int seconds);

  /// From now on the break key and the termination signals are no longer
  /// noticed: the run is already ending.
  void ignoreInterrupts();
  /// From now on console text that a pipe or device cannot take at once is
  /// given up, and the terminal is given back within a short wait: a signal
  /// ends the run.
  void giveUpWaitingWrites();
  /// Writes text at the cursor with no line end before it, whatever its length.
  void writeAtCursor(std::string_view text);
  /// Writes "tavrik: " and note as one line for people: on the screen, as a
  /// console line of its own, when standard error is the console's terminal;
  /// otherwise on standard error, after the console text written so far.
  void writeNote(std::string_view note);
  /// The key prompt of the error report, when standard input and output are
  /// both terminals and the console text still gets there. Returns the signal
  /// that came before the key, or 0.
  int promptForKeyIfInteractive();
  /// Leaves the terminal with default attributes and its whole scroll region,
  /// and writes out what is buffered.
  void finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrik
