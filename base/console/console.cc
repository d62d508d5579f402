// The console's text: lines, colours, notes and the end of the console.
#include "base/console/console.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/console/console_impl.h"
#include "base/errors/errors.h"

namespace tavrik {

// Never inlined, so that the plain bytes of redirected output take the short way.
[[gnu::noinline]] void Console::Impl::putGlyphs(std::string_view text) {
  while (!text.empty()) {
    // Printable ASCII bytes are their own glyphs: a run of them goes in at once, up to the line's end.
    const std::size_t room = column <= LineWidth ? static_cast<std::size_t>(LineWidth + 1 - column) : 0;
    // A front byte outside printable ASCII, or a column past the line's end, leaves run at 0;
    // putGlyph then takes one byte, so each pass shortens the text.
    std::size_t run = 0;
    while (run < std::min(room, text.size()) && text[run] >= ' ' && text[run] < '\x7f') ++run;
    if (run == 0) {
      putGlyph(static_cast<unsigned char>(text.front()));
      text.remove_prefix(1);
      continue;
    }
    std::memcpy(out.end(), text.data(), run);
    commit(run);
    column += static_cast<long long>(run);
    // The line ends as soon as column 80 is filled. From column 78, "abcde" puts "abc", column
    // reaches 81 and returns to 1, and "de" starts the next line.
    if (column > LineWidth) lineEnd();
    text.remove_prefix(run);
  }
}

Console::Console(TerminalHost& host) : impl_(std::make_unique<Impl>(host)) {}

Console::~Console() { finish(); }

void Console::setTextMode() {
  impl_->checkSignals();
  // Text buffered for the same stream goes out first, so that it keeps its place before the print
  // area is set.
  if (impl_->session.screen() == StandardOutput) impl_->flush();
  impl_->session.setPrintArea();
}

void Console::clearScreen() {
  impl_->checkSignals();
  if (impl_->session.screen() < 0) return;
  std::string clear = selectGraphics(impl_->foreground, impl_->background);
  int rows = impl_->session.printRows();
  // Rows are erased one at a time because a whole-screen erase would also take the rows below the
  // print area.
  for (int row = 1; row <= rows; ++row) clear += "\x1b[" + std::to_string(row) + ";1H\x1b[2K";
  clear += "\x1b[1;1H";
  // Console text goes elsewhere: the terminal keeps none of the run's colours.
  if (!impl_->session.onTerminal()) clear += TerminalSession::DefaultAttributes;
  impl_->toScreen(clear);
  if (impl_->session.onTerminal()) impl_->column = 1;
}

void Console::setColor(ConsoleColor foreground, std::optional<ConsoleColor> background) {
  impl_->checkSignals();
  const int front = static_cast<int>(foreground);
  const int back = static_cast<int>(background.value_or(ConsoleColor::Black));
  // Both values are checked before either is stored, so a refused call changes no colour. An
  // absent background is checked as Black, which passes, and the current one then stays.
  if (front < 0 || front > 31 || back < 0 || back > 15) {
    fail(ErrorCode::IllegalFunctionCall, {Subject::Console, Action::SetColor});
  }
  impl_->foreground = foreground;
  if (background) impl_->background = *background;
  if (impl_->session.onTerminal()) {
    // Yellow (14) on Blue (1) gives "\x1b[0;93;44m". Redirected output gets no such bytes; the
    // stored colours still serve clearScreen.
    std::string graphics = selectGraphics(impl_->foreground, impl_->background);
    impl_->add(graphics);
    impl_->session.keepColours(std::move(graphics));
  }
}

void Console::writeText(std::string_view text) {
  impl_->checkSignals();
  if (text.empty()) return;
  long long left = std::max(0LL, LineWidth - impl_->column + 1);
  // At column 75 six bytes are left, so a text of seven starts a new line. At column 1 even a
  // longer text starts where it is. Redirected text can run past column 80, hence the floor of 0.
  if (impl_->column != 1 && static_cast<long long>(text.size()) > left) {
    impl_->lineEnd();
  }
  impl_->put(text);
}

void Console::writeLine(std::string_view text) {
  if (text.empty()) {
    impl_->checkSignals();  // an empty text is never put: nothing but the line end goes out
  } else {
    writeText(text);
  }
  impl_->lineEnd();
}

template <std::size_t Fields>
void Console::writeLineOfFields(const LineShape<Fields>& shape,
                                const std::array<std::string_view, Fields>& fields, bool wordReadable) {
  impl_->checkSignals();
  // False means nothing was committed, so the pieces start from the same column. Each then follows
  // writeText's rule by itself: from column 75 a label of 4 bytes stays, and a field of 5 moves to
  // a new line.
  if (impl_->putLineInOne(shape, fields, wordReadable)) return;
  for (std::size_t i = 0; i < Fields; ++i) {
    writeText(shape.labels[i].text());
    writeText(fields[i]);
  }
  writeLine(shape.labels[Fields].text());
  if (shape.end == LineEnd::ThenEmptyLine) writeLine();
}

template <std::size_t First, std::size_t Second>
void Console::writeLinesOfFields(const LineShape<First>& firstShape, const std::array<std::string_view, First>& first,
                                 const LineShape<Second>& secondShape,
                                 const std::array<std::string_view, Second>& second, bool wordReadable) {
  impl_->checkSignals();
  // Composing in words reads 8, 16 or 32 bytes for a field with a word, whatever its size, so the
  // caller's permission and both length checks come first.
  if (wordReadable && Impl::withinWords(firstShape, first) && Impl::withinWords(secondShape, second) &&
      impl_->putLinesInWords(firstShape, first, secondShape, second)) {
    return;
  }
  writeLinesOneByOne(firstShape, first, secondShape, second, wordReadable);
}

template <std::size_t First, std::size_t Second>
void Console::writeLinesOfWords(const LineShape<First>& firstShape, const std::array<std::string_view, First>& first,
                                const LineShape<Second>& secondShape,
                                const std::array<std::string_view, Second>& second) {
  impl_->checkSignals();
  // Lengths are not checked here, so the caller's promise must hold: of a 9-byte field with a word
  // of 8, only 8 bytes would be copied while the position moves by 9.
  if (impl_->putLinesInWords(firstShape, first, secondShape, second)) return;
  writeLinesOneByOne(firstShape, first, secondShape, second, true);
}

template <std::size_t First, std::size_t Second>
void Console::writeLinesOneByOne(const LineShape<First>& firstShape, const std::array<std::string_view, First>& first,
                                 const LineShape<Second>& secondShape,
                                 const std::array<std::string_view, Second>& second, bool wordReadable) {
  writeLineOfFields(firstShape, first, wordReadable);
  writeLineOfFields(secondShape, second, wordReadable);
}

// The two lines of a transfer's echo.
template void Console::writeLinesOfFields(const LineShape<4>&, const std::array<std::string_view, 4>&,
                                          const LineShape<3>&, const std::array<std::string_view, 3>&, bool);
// The templates' bodies are in this source file, so other files can link only to the sizes
// instantiated here; a new pair needs its own line.
template void Console::writeLinesOfWords(const LineShape<4>&, const std::array<std::string_view, 4>&,
                                         const LineShape<3>&, const std::array<std::string_view, 3>&);

// The lines of one to four fields.
template void Console::writeLineOfFields(const LineShape<1>&, const std::array<std::string_view, 1>&,
                                         bool);
template void Console::writeLineOfFields(const LineShape<2>&, const std::array<std::string_view, 2>&,
                                         bool);
template void Console::writeLineOfFields(const LineShape<3>&, const std::array<std::string_view, 3>&,
                                         bool);
template void Console::writeLineOfFields(const LineShape<4>&, const std::array<std::string_view, 4>&,
                                         bool);

void Console::writeOut() { impl_->flush(); }

void Console::ignoreInterrupts() { impl_->session.ignoreInterrupts(); }

void Console::giveUpWaitingWrites() { impl_->session.giveUpWaitingWrites(); }

// Unlike writeText, this makes no signal check of its own.
void Console::writeAtCursor(std::string_view text) { impl_->put(text); }

void Console::writeNote(std::string_view note) {
  std::string line = "tavrik: " + std::string(note);
  if (impl_->session.onTerminal() && impl_->session.errorsOnScreen()) {
    if (impl_->column != 1) impl_->lineEnd();
    impl_->put(line);
    impl_->lineEnd();
    return;
  }
  // Console text leaves the buffer first, so a note sent to the same place cannot overtake it.
  impl_->flush();
  impl_->session.writeToErrors(line + "\n");
}

void Console::finish() {
  if (impl_->finished) return;
  // Set before anything is written, so the destructor's call does nothing after an explicit
  // finish, even one that did not complete.
  impl_->finished = true;
  if (!impl_->session.givingUp() && impl_->session.onTerminal()) impl_->add(TerminalSession::DefaultAttributes);
  // The buffer, with the attributes just added, has to go out while the session is still open.
  impl_->flush();
  impl_->session.end();
}

}  // namespace tavrik
