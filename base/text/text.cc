// The text operations and the conversions between texts and numbers.
#include "base/text/text.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "base/text/extended.h"

namespace tavrik {

Text concat(std::string_view a, std::string_view b) {
  Text joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

bool textEquals(std::string_view a, std::string_view b) { return a == b; }

std::size_t findText(std::string_view text, std::string_view pattern) {
  if (text.empty()) return 0;
  const std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string_view leftPart(std::string_view t, std::size_t n) { return t.substr(0, n); }

std::string_view middlePart(std::string_view t, std::size_t start, std::size_t count) {
  if (start == 0 || start > t.size()) return {};
  return t.substr(start - 1, count);
}

Text blanks(std::size_t n) { return Text(n, ' '); }

Text upperCase(std::string_view t) {
  Text upper(t);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return upper;
}

std::string_view trimTrailingBlanks(std::string_view t) {
  const std::size_t last = t.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : t.substr(0, last + 1);
}

Text integerToText(std::int64_t n) {
  char text[24] = {' '};
  const char* const start = n < 0 ? text + 1 : text;  // a minus sign takes the sign place
  const char* const end = std::to_chars(text + 1, std::end(text), n).ptr;
  return Text(start, static_cast<std::size_t>(end - start));
}

namespace {

bool isPassedOver(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a number byte by byte, passing over blanks, tabs, LF and CR.
class NumberReader {
 public:
  explicit NumberReader(std::string_view t) : t_(t) {}

  char peek() {
    while (at_ < t_.size() && isPassedOver(t_[at_])) ++at_;
    return at_ < t_.size() ? t_[at_] : '\0';
  }
  // The next byte as it stands, for numbers that take no blanks inside.
  char peekRaw() const { return at_ < t_.size() ? t_[at_] : '\0'; }
  void skip() { ++at_; }

  bool take(char c) {
    if (peek() != c) return false;
    skip();
    return true;
  }

 private:
  std::string_view t_;
  std::size_t at_ = 0;
};

int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;  // no digit in any base
}

// The digits of base radix that follow, saturating at 2^64-1; a value that fits
// 16 or 32 bits is read as a signed value of that width.
double readRadixNumber(NumberReader& in, unsigned radix) {
  std::uint64_t value = 0;
  for (; digitValue(in.peekRaw()) < static_cast<int>(radix); in.skip()) {
    const auto digit = static_cast<std::uint64_t>(digitValue(in.peekRaw()));
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    value = value > (max - digit) / radix ? max : value * radix + digit;
  }
  if (value <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  if (value <= 0xFFFFFFFF) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<double>(value);
}

// After «&»: «H» and hexadecimal digits, «O» and octal digits, or octal digits.
double readPrefixedNumber(NumberReader& in) {
  const char kind = in.peekRaw();
  const bool hexadecimal = kind == 'H' || kind == 'h';
  if (hexadecimal || kind == 'O' || kind == 'o') in.skip();
  return readRadixNumber(in, hexadecimal ? 16 : 8);
}

constexpr int GatheredDigits = 19;
// Beyond this power of ten every whole number of at most 19 digits leaves the range of a double.
constexpr std::int64_t PowerLimit = 400;
// Exponents stop growing here, far beyond any shift of the point that a text can make.
constexpr std::int64_t ExponentLimit = 100'000'000'000'000'000;

// Takes a plus or minus sign if one comes next; true for minus.
bool takeSign(NumberReader& in) {
  if (in.take('-')) return true;
  in.take('+');
  return false;
}

std::int64_t readExponent(NumberReader& in) {
  const bool negative = takeSign(in);
  std::int64_t power = 0;
  for (; isDigit(in.peek()); in.skip()) {
    if (power < ExponentLimit) power = power * 10 + (in.peek() - '0');
  }
  return negative ? -power : power;
}

double scaledToDouble(std::uint64_t whole, std::int64_t power) {
  if (whole == 0 || power < -PowerLimit) return 0.0;
  if (power == 0) return static_cast<double>(whole);  // rounded to nearest, ties to even
  if (power > PowerLimit) return std::numeric_limits<double>::infinity();
  const Extended scale = Extended::powerOfTen(static_cast<std::uint32_t>(power < 0 ? -power : power));
  const Extended value = Extended::fromUnsigned(whole);
  return (power < 0 ? value / scale : value * scale).toDouble();
}

double readDecimalNumber(NumberReader& in) {
  std::uint64_t whole = 0;
  int gathered = 0;
  std::int64_t power = 0;  // moves of the decimal point
  bool anyDigit = false;
  bool afterPoint = false;
  for (;; in.skip()) {
    const char c = in.peek();
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (!isDigit(c)) break;
    anyDigit = true;
    if (whole == 0 && c == '0') {
      if (afterPoint) --power;
    } else if (gathered < GatheredDigits) {
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      ++gathered;
      if (afterPoint) --power;
    } else if (!afterPoint) {
      ++power;
    }
  }
  if (!anyDigit) return 0.0;
  const char letter = in.peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    in.skip();
    power += readExponent(in);
  }
  return scaledToDouble(whole, power);
}

}  // namespace

double textToNumber(std::string_view t) {
  NumberReader in(t);
  if (in.take('&')) return readPrefixedNumber(in);
  const bool negative = takeSign(in);
  const double magnitude = readDecimalNumber(in);
  return negative ? -magnitude : magnitude;
}

std::int64_t roundToInteger(double x) {
  constexpr double Limit = 9223372036854775808.0;  // 2^63
  if (std::isnan(x)) return 0;
  if (x >= Limit) return std::numeric_limits<std::int64_t>::max();
  if (x <= -Limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::nearbyint(x));  // the default rounding: ties to even
}

}  // namespace tavrik
