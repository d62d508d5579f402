// What a Console is made of: its terminal session and the output buffer
// that console lines are put in, with the rules of the 80-column line.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/bytes/line_scan.h"
#include "base/bytes/output_buffer.h"
#include "base/console/console.h"
#include "base/console/console_colours.h"
#include "base/console/cp437.h"
#include "base/console/field_copy.h"
#include "base/console/line_shape.h"
#include "base/console/terminal_session.h"
#include "base/host/standard_streams.h"
#include "base/host/terminal_host.h"

namespace tavrik {

inline constexpr int LineWidth = 80;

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
    commit(static_cast<std::size_t>(putLineEnd(end, shape.end) - start));
    column = 1;
    return true;
  }

  /// Puts two lines of word-readable fields that lie within their words and
  /// the line in place, with their ends, when the output is redirected and
  /// the console is at a line's start: as putLineInOne puts each of them
  /// then. False, and nothing put, otherwise.
  template <std::size_t First, std::size_t Second>
  [[gnu::always_inline]] bool putLinesInWords(const LineShape<First>& firstShape,
                                               const std::array<std::string_view, First>& first,
                                               const LineShape<Second>& secondShape,
                                               const std::array<std::string_view, Second>& second) {
    if (session.onTerminal() || column != 1) return false;
    static_assert(2 * (LineWidth + 32 + 4) <= OutputBuffer::Room, "two lines, a word past each and their ends fit");
    char* const start = out.end();
    char* const end = putLineEnd(composeInWords(putLineEnd(composeInWords(start, firstShape, first), firstShape.end),
                                                secondShape, second),
                                 secondShape.end);
    commit(static_cast<std::size_t>(end - start));
    return true;
  }

  /// Whether each field lies within its word and the line, from a line's start, within the line.
  template <std::size_t Fields>
  [[gnu::always_inline]] static bool withinWords(const LineShape<Fields>& shape,
                                                  const std::array<std::string_view, Fields>& fields) {
    // Unrolled, so that each word is the constant it is.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      const std::size_t size = (shape.labelBytes + ... + fields[I].size());
      return ((fields[I].size() <= shape.words[I]) && ...) && size < LineWidth;
    }(std::make_index_sequence<Fields>{});
  }

  /// Puts the line end at to, and an empty line after it where the shape ends so; gives the end.
  [[gnu::always_inline]] static char* putLineEnd(char* to, LineEnd end) {
    std::memcpy(to, "\r\n\r\n", 4);
    return to + (end == LineEnd::ThenEmptyLine ? 4 : 2);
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
    // A glyph is at most 3 bytes: it goes in place, as a line end does.
    char* const end = out.end();
    commit(static_cast<std::size_t>(putBytes<3>(end, cp437Glyph(byte)) - end));
    if (++column > LineWidth) lineEnd();
  }
};

}  // namespace tavrik
