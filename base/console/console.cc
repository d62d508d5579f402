#include "base/console/console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/bytes/byte_words.h"
#include "base/bytes/line_scan.h"
#include "base/bytes/output_buffer.h"
#include "base/console/cp437.h"
#include "base/console/line_shape.h"
#include "base/console/terminal_session.h"
#include "base/errors/errors.h"
#include "base/errors/interrupts.h"
#include "base/host/standard_streams.h"
#include "base/host/terminal_host.h"

namespace tavrik {
namespace {

constexpr int LineWidth = 80;
constexpr double ClockTicksPerSecond = 18.2;

/// The ANSI colour number of a colour of the PC's palette (whose order is blue, green, red).
int ansiColour(int pcColour) {
  static constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return order[pcColour & 7];
}

std::string selectGraphics(ConsoleColor foregroundColor, ConsoleColor backgroundColor) {
  const int foreground = static_cast<int>(foregroundColor);
  const int background = static_cast<int>(backgroundColor);
  std::string sgr = "\x1b[0;";
  if (foreground & 16) sgr += "5;";  // 16 to 31 blink
  int base = (foreground & 8) ? 90 : 30;
  sgr += std::to_string(base + ansiColour(foreground)) + ";" +
         std::to_string(40 + ansiColour(background)) + "m";
  return sgr;
}

/// The high bits of the bytes of a word, which all stay set in the fields'
/// blankOrAbove while they hold no byte below 0x20.
constexpr std::uint64_t NoControl = 0x80 * EveryByte;

/// Copies a field of more than 32 bytes to to; gives NoControl when it holds
/// no line break, else 0.
[[gnu::noinline]] std::uint64_t putLongField(char* to, std::string_view field) {
  std::memcpy(to, field.data(), field.size());
  const char* end = field.data() + field.size();
  return findLineBreak(field.data(), end) == end ? NoControl : 0;
}

/// Copies a field to to and gives the end of the copy. The words of the copy
/// are looked at on the way: a high bit of plain is cleared when the field
/// holds a byte below 0x20. Inlined in the lines, whose fields are short.
[[gnu::always_inline]] inline char* putField(char* to, std::string_view field, std::uint64_t& plain) {
  const char* from = field.data();
  const std::size_t size = field.size();
  // Copies the Word at offset at; words may overlap.
  const auto copyWord = [&]<class Word>(Word, std::size_t at) {
    Word word;
    std::memcpy(&word, from + at, sizeof word);
    std::memcpy(to + at, &word, sizeof word);
    return word;
  };
  if (size >= 4 && size < 8) {
    const std::uint64_t head = copyWord(std::uint32_t{}, 0);
    plain &= blankOrAbove(head | std::uint64_t{copyWord(std::uint32_t{}, size - 4)} << 32);
  } else if (size >= 8 && size <= 32) {
    plain &= blankOrAbove(copyWord(std::uint64_t{}, 0)) & blankOrAbove(copyWord(std::uint64_t{}, size - 8));
    if (size > 16) {
      plain &= blankOrAbove(copyWord(std::uint64_t{}, 8)) & blankOrAbove(copyWord(std::uint64_t{}, size - 16));
    }
  } else if (size < 4) {
    std::uint64_t bytes = NoControl;  // where the field has no byte
    for (std::size_t i = 0; i < size; ++i) {
      to[i] = from[i];
      bytes = bytes << 8 | static_cast<unsigned char>(from[i]);
    }
    plain &= blankOrAbove(bytes);
  } else {
    plain &= putLongField(to, field);
  }
  return to + size;
}

}  // namespace

struct Console::Impl {
  TerminalHost& host;
  TerminalSession session;
  bool finished = false;
  ConsoleColor foreground = ConsoleColor::LightGrey;
  ConsoleColor background = ConsoleColor::Black;
  long long column = 1;
  OutputBuffer out;

  explicit Impl(TerminalHost& h) : host(h), session(h) {
    if (session.onTerminal()) session.keepColours(selectGraphics(foreground, background));
  }

  void flush() {
    session.send(out.view());
    out.dropSent();
  }

  void add(std::string_view bytes) {
    out.append(bytes, [this](std::string_view block) { session.send(block); });
  }

  /// Screen controls after the console text written so far.
  void toScreen(std::string_view bytes) {
    if (session.screen() == StandardOutput) flush();
    session.writeToScreen(bytes);
  }

  void checkSignals() { session.checkSignals(); }

  void lineEnd() {
    char* end = out.end();
    end[0] = '\r';
    end[1] = '\n';
    commit(2);
    column = 1;
  }

  /// Takes count bytes put at out.end(), at most OutputBuffer::Room.
  void commit(std::size_t count) {
    out.commit(count);
    if (out.full()) [[unlikely]] sendFullBlock();
  }

  /// Never inlined, so that a line put in place pays only the look at the fill.
  [[gnu::noinline]] void sendFullBlock() {
    out.sendFullBlock([this](std::string_view block) { session.send(block); });
  }

  void put(std::string_view text) {
    if (session.onTerminal()) {
      putGlyphs(text);
    } else {
      putPlain(text);
    }
  }

  /// Puts the line and its end in place in redirected output when it stays
  /// inside the line and its fields hold no line break: then the rule for a
  /// text that does not fit never applies between its pieces. False, and
  /// nothing put, for any other line; a terminal takes the pieces one by one,
  /// as its glyphs are put a byte at a time anyway.
  template <std::size_t Fields>
  [[gnu::always_inline]] bool putLineInOne(const LineShape<Fields>& shape,
                                            const std::array<std::string_view, Fields>& fields, bool wordReadable) {
    if (session.onTerminal()) return false;
    std::size_t size = shape.labelBytes;
    bool inWords = wordReadable;
    for (std::size_t i = 0; i < Fields; ++i) {
      size += fields[i].size();
      inWords &= fields[i].size() <= shape.words[i];
    }
    if (column + static_cast<long long>(size) > LineWidth) return false;
    static_assert(LineWidth + 32 + 4 <= OutputBuffer::Room, "a line, a word past it and its end fit in the room");
    char* const start = out.end();
    std::uint64_t plain = NoControl;
    char* const end = inWords ? composeInWords(start, shape, fields) : compose(start, shape, fields, plain);
    if ((plain & NoControl) != NoControl && findLineBreak(start, end) != end) return false;
    std::memcpy(end, "\r\n\r\n", 4);
    commit(static_cast<std::size_t>(end + (shape.end == LineEnd::ThenEmptyLine ? 4 : 2) - start));
    column = 1;
    return true;
  }

  /// Puts the labels and fields in turn at to, which has room for the line
  /// and a slot more, and clears bits of plain as putField does; gives the
  /// end. Unrolled from label At on, so that each label is moved as the
  /// constant it is.
  template <std::size_t At = 0, std::size_t Fields>
  [[gnu::always_inline]] static char* compose(char* to, const LineShape<Fields>& shape,
                                              const std::array<std::string_view, Fields>& fields,
                                              std::uint64_t& plain) {
    to = putLabel(to, shape.labels[At]);
    if constexpr (At == Fields) {
      return to;
    } else {
      std::uint64_t unlooked = NoControl;  // what a made field's copy notes, never looked at
      std::uint64_t& look = shape.made[At] ? unlooked : plain;
      return compose<At + 1>(putField(to, fields[At], look), shape, fields, plain);
    }
  }

  /// compose of fields that may be read as the words of the shape and hold
  /// no line break: each goes in as its whole word, and the next piece
  /// covers what the word put past the field.
  template <std::size_t At = 0, std::size_t Fields>
  [[gnu::always_inline]] static char* composeInWords(char* to, const LineShape<Fields>& shape,
                                                     const std::array<std::string_view, Fields>& fields) {
    to = putLabel(to, shape.labels[At]);
    if constexpr (At == Fields) {
      return to;
    } else {
      const std::string_view field = fields[At];
      switch (shape.words[At]) {
        case 8: std::memcpy(to, field.data(), 8); break;
        case 16: std::memcpy(to, field.data(), 16); break;
        case 32: std::memcpy(to, field.data(), 32); break;
        default: break;  // no word: the field is empty
      }
      return composeInWords<At + 1>(to + field.size(), shape, fields);
    }
  }

  /// Moves the label as one word, or as its whole slot when it is longer.
  static char* putLabel(char* to, const LineLabel& label) {
    static_assert(LineLabel::Slot == 16, "a slot of two words");
    if (label.size > 8) {
      std::memcpy(to, label.bytes.data(), 16);
    } else if (label.size > 0) {
      std::memcpy(to, label.bytes.data(), 8);
    }
    return to + label.size;
  }

  void putGlyphs(std::string_view text);

  void putPlain(std::string_view text) {
    // Plain bytes: CR and LF each become a line end.
    const char* end = text.data() + text.size();
    for (const char* p = text.data();; ++p) {
      const char* stop = findLineBreak(p, end);
      add(std::string_view(p, static_cast<std::size_t>(stop - p)));
      column += stop - p;
      if (stop == end) return;
      lineEnd();
      p = stop;
    }
  }

  void putGlyph(unsigned char byte) {
    switch (byte) {
      case 7: add("\a"); return;
      case 9:
        do putVisible(' ');
        while ((column - 1) % 8 != 0);
        return;
      case 10: case 13: lineEnd(); return;
      case 11: case 12: case 28: case 29: case 30: case 31: return;  // controls with no glyph
      default: putVisible(byte);
    }
  }

  void putVisible(unsigned char byte) {
    add(cp437Glyph(byte));
    if (++column > LineWidth) lineEnd();
  }

};

// Never inlined, so that the plain bytes of redirected output take the short way.
[[gnu::noinline]] void Console::Impl::putGlyphs(std::string_view text) {
  for (char c : text) putGlyph(static_cast<unsigned char>(c));
}

Console::Console(TerminalHost& host) : impl_(std::make_unique<Impl>(host)) {}

Console::~Console() { finish(); }

void Console::setTextMode() {
  impl_->checkSignals();
  if (impl_->session.screen() == StandardOutput) impl_->flush();
  impl_->session.setPrintArea();
}

void Console::clearScreen() {
  impl_->checkSignals();
  if (impl_->session.screen() < 0) return;
  std::string clear = selectGraphics(impl_->foreground, impl_->background);
  int rows = impl_->session.printRows();
  for (int row = 1; row <= rows; ++row) clear += "\x1b[" + std::to_string(row) + ";1H\x1b[2K";
  clear += "\x1b[1;1H";
  impl_->toScreen(clear);
  if (impl_->session.onTerminal()) impl_->column = 1;
}

void Console::setColor(ConsoleColor foreground, std::optional<ConsoleColor> background) {
  impl_->checkSignals();
  const int front = static_cast<int>(foreground);
  const int back = static_cast<int>(background.value_or(ConsoleColor::Black));
  if (front < 0 || front > 31 || back < 0 || back > 15) {
    fail(ErrorCode::IllegalFunctionCall, {Subject::Console, Action::SetColor});
  }
  impl_->foreground = foreground;
  if (background) impl_->background = *background;
  if (impl_->session.onTerminal()) {
    std::string graphics = selectGraphics(impl_->foreground, impl_->background);
    impl_->add(graphics);
    impl_->session.keepColours(std::move(graphics));
  }
}

void Console::writeText(std::string_view text) {
  impl_->checkSignals();
  if (text.empty()) return;
  long long left = std::max(0LL, LineWidth - impl_->column + 1);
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
  if (impl_->putLineInOne(shape, fields, wordReadable)) return;
  for (std::size_t i = 0; i < Fields; ++i) {
    writeText(shape.labels[i].text());
    writeText(fields[i]);
  }
  writeLine(shape.labels[Fields].text());
  if (shape.end == LineEnd::ThenEmptyLine) writeLine();
}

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

void Console::playTone(int frequency, int ticks) {
  impl_->checkSignals();
  if (frequency < 37 || frequency > 32767 || ticks < 0 || ticks > 65535) {
    fail(ErrorCode::IllegalFunctionCall, {Subject::Console, Action::PlayTone});
  }
  if (ticks == 0) return;
  int milliseconds = static_cast<int>(ticks * 1000L * 10 / 182);
  // Without a tone of the host's own, the terminal's bell, which never blocks the run.
  if (!impl_->host.soundTone(frequency, milliseconds)) impl_->toScreen("\a");
}

void Console::waitSecondsOrKey(int seconds) {
  TerminalHost& host = impl_->host;
  impl_->checkSignals();
  impl_->flush();
  long ticks = static_cast<long>(seconds * ClockTicksPerSecond + 0.5);
  std::int64_t deadline = host.monotonicMilliseconds() + ticks * 1000 * 10 / 182;
  bool keyboard = host.isTerminal(StandardInput);
  for (std::int64_t now = host.monotonicMilliseconds(); now < deadline;
       now = host.monotonicMilliseconds()) {
    int left = static_cast<int>(deadline - now);
    if (keyboard) {
      if (host.waitForKey(StandardInput, left)) break;
    } else {
      host.sleepMilliseconds(left);
    }
    impl_->checkSignals();
  }
}

void Console::ignoreInterrupts() { impl_->session.ignoreInterrupts(); }

void Console::giveUpWaitingWrites() { impl_->session.giveUpWaitingWrites(); }

void Console::writeAtCursor(std::string_view text) { impl_->put(text); }

void Console::writeNote(std::string_view note) {
  std::string line = "tavrik: " + std::string(note);
  if (impl_->session.onTerminal() && impl_->session.errorsOnScreen()) {
    if (impl_->column != 1) impl_->lineEnd();
    impl_->put(line);
    impl_->lineEnd();
    return;
  }
  impl_->flush();
  impl_->session.writeToErrors(line + "\n");
}

int Console::promptForKeyIfInteractive() {
  if (!impl_->session.onTerminal() || !impl_->host.isTerminal(StandardInput)) return 0;
  impl_->lineEnd();
  impl_->put("Hit any key to return to system");
  impl_->flush();
  if (impl_->session.outputBroken()) return pendingSignal.exchange(0);  // no prompt shows: no key is awaited
  impl_->host.sleepMilliseconds(250);
  while (!impl_->host.discardKeysAndAwaitOne(StandardInput)) {
    bool stopped = (pendingTerminalChanges.load(std::memory_order_relaxed) & StopRequested) != 0;
    if (!actOnTerminalChanges()) break;  // the break key or a termination signal
    if (stopped) {
      // The shell's lines stand where the prompt was: show it again on a line of its own.
      impl_->column = 1;
      impl_->put("Hit any key to return to system");
      impl_->flush();
    }
  }
  if (impl_->session.givingUp()) impl_->session.giveUpWaitingWrites();  // the grace starts after the key
  impl_->lineEnd();
  return pendingSignal.exchange(0);
}

void Console::finish() {
  if (impl_->finished) return;
  impl_->finished = true;
  if (!impl_->session.givingUp() && impl_->session.onTerminal()) impl_->add(TerminalSession::DefaultAttributes);
  impl_->flush();
  impl_->session.end();
}

}  // namespace tavrik
