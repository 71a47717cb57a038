// The small kit every tool is built from: tokens, fixed-width fields, the directory of
// a path and the Shift-JIS lead-byte test at a position. Pure routines: no I/O.
#pragma once

#include <cstddef>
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
std::string_view NextToken(std::string_view& rest);

// The first byte in [at, end) whose value is below `limit` (1 to 128), or `end`: a scan
// eight bytes at a time, for the bytes that end a token or a line (all below 0x21).
const unsigned char* FindByteBelow(const unsigned char* at, const unsigned char* end,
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
