// Finding bytes in a run of text sixteen or eight at a time: the control bytes that end
// or change a line (CR, LF, NUL, Ctrl-Z), the line breaks of the console (CR,
// LF) and the bytes that the log scanner's markers are found by.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/bytes/byte_words.h"
#include "base/bytes/simd.h"

#if defined(TAVRIK_USE_SSE2)
#include <emmintrin.h>
#endif

namespace tavrik {

/// Two bytes, the second directly after the first.
struct BytePair {
  char first;
  char second;
};

namespace detail {
/// The first byte below 0x20 in a run of four to eight bytes: its first four
/// and its last four, which may overlap them, looked at as one word.
inline const char* skipToControlInShortRun(const char* p, const char* end) {
  const std::uint64_t halves = load<std::uint32_t>(p) | std::uint64_t{load<std::uint32_t>(end - 4)} << 32;
  const std::uint64_t marks = controlBytes(halves);
  if (marks == 0) return end;
  const int at = firstMarked(marks);
  return at < 4 ? p + at : end - 8 + at;
}

#if defined(TAVRIK_USE_SSE2)
inline __m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

/// One bit for each of the 16 bytes at p that is below 0x20.
inline unsigned controlMask(const char* p) {
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  const __m128i atLeastLastControl = _mm_max_epu8(load16(p), lastControl);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(atLeastLastControl, lastControl)));
}
#endif

/// The first byte below 0x20 in [p, end), or end; sixteen bytes at a time
/// where the processor has them, then eight, the last eight of a run of at
/// least eight overlapping those before them.
inline const char* skipToControl(const char* p, const char* end) {
#if defined(TAVRIK_USE_SSE2)
  if (end - p >= 16) {
    for (; end - p > 16; p += 16) {
      if (const unsigned marks = controlMask(p)) return p + std::countr_zero(marks);
    }
    // The last sixteen end with the run; the bytes already seen are shifted out.
    const char* const last = end - 16;
    const unsigned marks = controlMask(last) >> (p - last);
    return marks != 0 ? p + std::countr_zero(marks) : end;
  }
#endif
  if (end - p < 4) {
    while (p < end && static_cast<unsigned char>(*p) >= 0x20) ++p;
    return p;
  }
  if (end - p < 8) return skipToControlInShortRun(p, end);
  for (; end - p > 8; p += 8) {
    if (const std::uint64_t marks = controlBytes(loadWord(p))) return p + firstMarked(marks);
  }
  const std::uint64_t marks = controlBytes(loadWord(end - 8));
  return marks != 0 ? end - 8 + firstMarked(marks) : end;
}

#if defined(TAVRIK_USE_SSE2)
constexpr std::size_t SearchStep = 16;
#else
constexpr std::size_t SearchStep = 8;
#endif

/// The first byte below 0x20 from p on, where one is sure to come before the
/// end of what may be read; the SearchStep - 1 bytes after it are read too.
inline const char* skipToSureControl(const char* p) {
  for (;; p += SearchStep) {
#if defined(TAVRIK_USE_SSE2)
    if (const unsigned marks = controlMask(p)) return p + std::countr_zero(marks);
#else
    if (const std::uint64_t marks = controlBytes(loadWord(p))) return p + firstMarked(marks);
#endif
  }
}

/// The first byte in [p, end) below 0x20 for which wanted holds, or end.
template <class Wanted>
const char* findControl(const char* p, const char* end, Wanted wanted) {
  for (p = skipToControl(p, end); p != end && !wanted(*p); p = skipToControl(p + 1, end)) {
  }
  return p;
}

/// True when pair stands at offset at of text.
inline bool pairAt(std::string_view text, std::size_t at, BytePair pair) {
  return text[at] == pair.first && at + 1 < text.size() && text[at + 1] == pair.second;
}

/// forEachPair eight bytes at a time.
template <BytePair... Pairs, class Visit>
void forEachPairInWords(std::string_view text, Visit visit) {
  // next holds the bytes one place further on than word.
  const auto visitWord = [&](std::uint64_t word, std::uint64_t next, std::size_t at) {
    std::uint64_t marks = ((equalBytes(word, Pairs.first) & equalBytes(next, Pairs.second)) | ...);
    for (; marks != 0; marks &= marks - 1) visit(at + static_cast<std::size_t>(firstMarked(marks)));
  };
  const std::size_t size = text.size();
  if (size < 8) {
    for (std::size_t at = 0; at < size; ++at) {
      if ((pairAt(text, at, Pairs) || ...)) visit(at);
    }
    return;
  }
  const char* const data = text.data();
  std::size_t at = 0;
  for (; size - at > 8; at += 8) visitWord(loadWord(data + at), loadWord(data + at + 1), at);
  // The last word ends with the text: no byte follows its last one, and the
  // bytes already seen are shifted out.
  const std::uint64_t last = loadWord(data + size - 8);
  const std::size_t seen = 8 * (at + 8 - size);
  visitWord(last >> seen, (last >> 8) >> seen, at);
}

#if defined(TAVRIK_USE_SSE2)
/// One byte of all ones for each byte of bytes that equals c.
inline __m128i equalBytes(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }

/// All ones in each byte of bytes that begins one of the pairs, next holding
/// the bytes one place further on.
template <BytePair Pair, BytePair... Others>
__m128i pairHits(__m128i bytes, __m128i next) {
  const __m128i hits = _mm_and_si128(equalBytes(bytes, Pair.first), equalBytes(next, Pair.second));
  if constexpr (sizeof...(Others) == 0) {
    return hits;
  } else {
    return _mm_or_si128(hits, pairHits<Others...>(bytes, next));
  }
}

/// One bit for each byte of bytes that begins one of the pairs: the hits of
/// all pairs are merged before they are taken out.
template <BytePair... Pairs>
unsigned pairMask(__m128i bytes, __m128i next) {
  return static_cast<unsigned>(_mm_movemask_epi8(pairHits<Pairs...>(bytes, next)));
}

/// forEachPair sixteen bytes at a time, for a text of at least sixteen.
template <BytePair... Pairs, class Visit>
void forEachPairInBlocks(std::string_view text, Visit visit) {
  const auto visitMarks = [&](unsigned marks, std::size_t at) {
    for (; marks != 0; marks &= marks - 1) visit(at + static_cast<std::size_t>(std::countr_zero(marks)));
  };
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t at = 0;
  for (; size - at > 16; at += 16) visitMarks(pairMask<Pairs...>(load16(data + at), load16(data + at + 1)), at);
  // The last sixteen end with the text: no byte follows the last one, and
  // the bytes already seen are shifted out.
  const std::size_t lastAt = size - 16;
  const __m128i bytes = load16(data + lastAt);
  visitMarks(pairMask<Pairs...>(bytes, _mm_srli_si128(bytes, 1)) >> (at - lastAt), at);
}
#endif
}  // namespace detail

/// Calls visit(offset), in order, for each place of text where one of the
/// pairs begins; the bytes of a pair are not NUL.
template <BytePair... Pairs, class Visit>
void forEachPair(std::string_view text, Visit visit) {
#if defined(TAVRIK_USE_SSE2)
  if (text.size() >= 16) {
    detail::forEachPairInBlocks<Pairs...>(text, visit);
    return;
  }
#endif
  detail::forEachPairInWords<Pairs...>(text, visit);
}

/// True when the size bytes at a equal those at b; 4 to 16 bytes are
/// compared as two words that may overlap, without a call.
inline bool sameBytes(const char* a, const char* b, std::size_t size) {
  if (size >= 8 && size <= 16) {
    const std::size_t tail = size - 8;
    return ((loadWord(a) ^ loadWord(b)) | (loadWord(a + tail) ^ loadWord(b + tail))) == 0;
  }
  if (size >= 4 && size < 8) {
    const std::size_t tail = size - 4;
    using Half = std::uint32_t;
    return ((load<Half>(a) ^ load<Half>(b)) | (load<Half>(a + tail) ^ load<Half>(b + tail))) == 0;
  }
  return std::memcmp(a, b, size) == 0;
}

/// Bytes from a NUL on that findLineControlBeforeNul may read.
constexpr std::size_t NulStopRoom = detail::SearchStep;

inline bool isLineControl(char c) { return c == '\r' || c == '\n' || c == '\0' || c == '\x1A'; }

/// The first CR, LF, NUL or Ctrl-Z from p on, in bytes that a NUL ends with
/// NulStopRoom bytes from it on that may be read: no end is compared.
inline const char* findLineControlBeforeNul(const char* p) {
  for (p = detail::skipToSureControl(p); !isLineControl(*p); p = detail::skipToSureControl(p + 1)) {
  }
  return p;
}

/// The first CR or LF in [start, end), or end.
inline const char* findLineBreak(const char* start, const char* end) {
  return detail::findControl(start, end, [](char c) { return c == '\r' || c == '\n'; });
}

}  // namespace tavrik
