// Console: the colour text console on an 80-column line. On a terminal each
// byte shows its code page 437 glyph; redirected output gets plain bytes.
// The terminal's modes, job control and restore are the TerminalSession's.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace tavrik {

class TerminalHost;

/// The fixed texts of a console line of Fields fields (base/line_shape.h).
template <std::size_t Fields>
struct LineShape;

/// A colour of the PC's 16-colour text palette. As a foreground, 16 to 31
/// are the colours of 0 to 15, blinking.
enum class ConsoleColor : int {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  BrightWhite,
};

class Console {
 public:
  explicit Console(TerminalHost& host);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// Makes sure the screen is in colour text mode.
  void setTextMode();
  /// Blanks the print area in the current colours and puts the cursor home.
  void clearScreen();
  /// Sets the colours of later text; code 5 for a foreground above 31 or a
  /// background above 15.
  void setColor(ConsoleColor foreground, std::optional<ConsoleColor> background = std::nullopt);
  /// Writes text; a text that does not fit on the rest of the line begins a new line.
  void writeText(std::string_view text);
  /// writeText, then a line end.
  void writeLine(std::string_view text = {});
  /// writeText of the shape's labels and the fields in turn, then writeLine
  /// of nothing, twice when an empty line follows; in redirected output a
  /// line that fits goes out in one piece. Made for one to four fields.
  /// With wordReadable, each field no longer than its word of the shape may
  /// be read as that whole word, and none holds a CR or LF.
  template <std::size_t Fields>
  void writeLineOfFields(const LineShape<Fields>& shape, const std::array<std::string_view, Fields>& fields,
                         bool wordReadable = false);
  /// writeLineOfFields of two lines in turn; in redirected output at a line's
  /// start, two lines whose fields lie within their words and the line go out in one piece.
  template <std::size_t First, std::size_t Second>
  void writeLinesOfFields(const LineShape<First>& firstShape, const std::array<std::string_view, First>& first,
                          const LineShape<Second>& secondShape, const std::array<std::string_view, Second>& second,
                          bool wordReadable);
  /// writeLinesOfFields of word-readable fields that the caller knows to lie
  /// within their words, and both lines, from a line's start, within the line.
  template <std::size_t First, std::size_t Second>
  void writeLinesOfWords(const LineShape<First>& firstShape, const std::array<std::string_view, First>& first,
                         const LineShape<Second>& secondShape, const std::array<std::string_view, Second>& second);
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
  /// writeLinesOfFields of lines that do not go out in one piece; never
  /// inlined, so that the usual lines' path is small enough to be.
  template <std::size_t First, std::size_t Second>
  [[gnu::noinline]] void writeLinesOneByOne(const LineShape<First>& firstShape,
                                            const std::array<std::string_view, First>& first,
                                            const LineShape<Second>& secondShape,
                                            const std::array<std::string_view, Second>& second, bool wordReadable);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrik
