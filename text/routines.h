// The small kit every tool is built from: tokens, fixed-width fields, the directory of
// a path and the Shift-JIS lead-byte test at a position. Pure routines: no I/O.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/bytes.h"
#include "text/short_string.h"

// Takes the first token off the front of `line` into `token`. Tokens are separated by
// blanks (0x20) and tabs (0x09) only; the separators in front are dropped and exactly
// the one separator that ends the token is consumed with it. On a line with no token
// left, `token` and `line` both become empty.
void NextToken(ShortText& line, ShortText& token);
// The same on a view of the line: returns the token (a view into the same bytes) and
// moves `rest` past it and its one separator, copying nothing.
inline std::string_view NextToken(std::string_view& rest);

// The first byte in [at, end) whose value is below `limit` (1 to 128), or `end`: a scan
// eight bytes at a time, for the bytes that end a token or a line (all below 0x21).
inline const unsigned char* FindByteBelow(const unsigned char* at, const unsigned char* end,
                                          unsigned char limit);

// `text` filled with blanks or cut (byte-wise) to exactly `width` bytes; empty for a
// width of 0 or less, at most 255 bytes.
ShortText PadField(std::string_view text, int width);

// PadField's bytes written in place: `text` filled with blanks or cut to exactly `width`
// bytes at `out` (0 <= width <= 255, `width` bytes of room); returns `out` + width.
// Inline, so that a field of a width known where it is written is blanked in a few
// fixed-size moves: the blanks under the whole field first, then the text over them.
void FillBlanks(char* out, std::size_t n);  // n blanks at `out`, for the widest fields
inline char* PadInto(char* out, std::string_view text, int width) {
  static constexpr char kBlanks[] =
      "                                                                ";  // 64
  auto w = static_cast<std::size_t>(width);
  std::size_t n = text.size() < w ? text.size() : w;
  if (w <= sizeof kBlanks - 1) {
    CopyBytes(out, kBlanks, w);
  } else {
    FillBlanks(out, w);
  }
  CopyBytes(out, text.data(), n);
  return out + w;
}

// `path` up to and including its last directory separator (a backslash or a slash),
// or the empty string. A 0x5C that is the second byte of a double-byte character is
// part of that character, not a separator.
PathText DirectoryOf(std::string_view path);

// True when the byte at 1-based `position` (1 <= position <= text.size()) is the first
// byte of a double-byte Shift-JIS character: the run of lead-range bytes (0x81..0x9F,
// 0xE0..0xFC) that ends there has an odd length.
bool IsLeadByteAt(std::string_view text, std::size_t position);

// Length of the Shift-JIS character at 0-based `i` of `text`: 1 or 2, or 0 for a byte
// that starts none (0x80, 0xA0, 0xFD..0xFF, a lead byte without its second byte).
inline std::size_t ShiftJisCharLength(std::string_view text, std::size_t i) {
  auto byte = static_cast<unsigned char>(text[i]);
  if (IsShiftJisLeadByte(byte)) {
    return i + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[i + 1])) ? 2 : 0;
  }
  if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) return 0;
  return 1;
}

// The eight bytes at `at` as a number whose lowest byte is the first (the little-endian
// reading, whatever the host's byte order).
inline std::uint64_t LoadGroup(const unsigned char* at) {
  std::uint64_t group;
  std::memcpy(&group, at, sizeof group);
  if constexpr (std::endian::native == std::endian::big) group = __builtin_bswap64(group);
  return group;
}

// The `n` (0 to 7) bytes at `at` in the lowest bytes of a group as LoadGroup reads one,
// the bytes above them 0; nothing behind the `n` is read.
inline std::uint64_t LoadFewBytes(const unsigned char* at, std::size_t n) {
  if (n >= 4) {
    // Two reads of four that overlap: a byte read twice is the same byte in both.
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, at, sizeof low);
    std::memcpy(&high, at + n - 4, sizeof high);
    if constexpr (std::endian::native == std::endian::big) {
      low = __builtin_bswap32(low);
      high = __builtin_bswap32(high);
    }
    return std::uint64_t{low} | std::uint64_t{high} << (8 * (n - 4));
  }
  if (n == 0) return 0;
  return std::uint64_t{at[0]} | std::uint64_t{at[n / 2]} << (8 * (n / 2)) |
         std::uint64_t{at[n - 1]} << (8 * (n - 1));
}

inline const unsigned char* FindByteBelow(const unsigned char* at, const unsigned char* end,
                                          unsigned char limit) {
  // In (group - limit * ones) & ~group & highs the lowest set bit is that of the first
  // byte below `limit`: below it no byte borrows, and a byte of 0x80 or more is masked.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const std::uint64_t below = kOnes * limit;
  while (end - at >= 8) {
    std::uint64_t group = LoadGroup(at);
    std::uint64_t found = (group - below) & ~group & kHighs;
    if (found != 0) return at + std::countr_zero(found) / 8;
    at += 8;
  }
  // The last 0 to 7 bytes, with 0 behind them, which is below every limit: the first
  // byte found is at most the one behind the last, `end`.
  std::uint64_t group = LoadFewBytes(at, static_cast<std::size_t>(end - at));
  std::uint64_t found = (group - below) & ~group & kHighs;
  return at + std::countr_zero(found) / 8;
}

inline bool IsTokenSeparator(unsigned char byte) {
  return byte == 0x20 || byte == 0x09;
}

inline std::string_view NextToken(std::string_view& rest) {
  const auto* at = reinterpret_cast<const unsigned char*>(rest.data());
  const unsigned char* end = at + rest.size();
  while (at < end && IsTokenSeparator(*at)) ++at;
  // The token ends at a separator; bytes below 0x21 are the only candidates.
  const unsigned char* token_end = at;
  for (;;) {
    token_end = FindByteBelow(token_end, end, 0x21);
    if (token_end == end || IsTokenSeparator(*token_end)) break;
    ++token_end;
  }
  std::string_view token(reinterpret_cast<const char*>(at),
                         static_cast<std::size_t>(token_end - at));
  // One separator, the one that ended the token, goes with it.
  const unsigned char* next = token_end < end ? token_end + 1 : token_end;
  rest =
      std::string_view(reinterpret_cast<const char*>(next), static_cast<std::size_t>(end - next));
  return token;
}
