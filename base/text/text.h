// Text: the program's byte string, bytes of code page 437, and its operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik {

/// A byte string in code page 437; any byte may occur in it.
using Text = std::string;

/// The bytes of a followed by those of b.
Text concat(std::string_view a, std::string_view b);
/// Same length and same bytes, case counting.
bool textEquals(std::string_view a, std::string_view b);
/// 1-based position of the first occurrence of pattern in text, or 0.
/// An empty text holds nothing, not even the empty pattern.
std::size_t findText(std::string_view text, std::string_view pattern);
/// The first n bytes of t (all of t when n reaches past its end).
std::string_view leftPart(std::string_view t, std::size_t n);
/// At most count bytes of t from the 1-based position start on.
std::string_view middlePart(std::string_view t, std::size_t start, std::size_t count);
/// n blanks.
Text blanks(std::size_t n);
/// t with a to z turned into A to Z; every other byte stays.
Text upperCase(std::string_view t);
/// t without the run of bytes 0x20 at its end.
std::string_view trimTrailingBlanks(std::string_view t);
/// Decimal text with a sign place in front: " 5", "-7".
Text integerToText(std::int64_t n);
/// The number that the start of t spells, 0 if none.
double textToNumber(std::string_view t);
/// The nearest whole number, ties to even; saturates at the limits of int64_t.
std::int64_t roundToInteger(double x);

/// The view made again from its data and its size, so that the two are read
/// one by one: a view stored a moment before as those two words and copied
/// whole is read as one wider word, which the processor cannot take from the
/// two stores still on their way, and the read waits for them.
inline std::string_view viewByParts(const std::string_view& view) { return {view.data(), view.size()}; }

}  // namespace tavrik
