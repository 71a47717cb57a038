// Decimal text of numbers, and numbers from decimal or "$" hexadecimal text.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/short_string.h"

// Decimal text of `value`, a "-" in front when negative, blanks in front up to
// `width` bytes. A longer text is returned whole.
ShortText FormatInteger(std::int64_t value, int width);

// FormatInteger's bytes written in place at `out`, which has room for the larger of
// `width` and 20 bytes (all of which it may write); returns the end of its text.
char* FormatIntegerInto(char* out, std::int64_t value, int width);

struct ParsedInteger {
  std::int16_t value;      // 0 when rejected
  std::uint16_t position;  // 0 when accepted, else the 1-based byte that was rejected
  std::int64_t written;    // the accepted number before its reduction to 16 bits, else 0
};
// Leading blanks, an optional "+" or "-", then decimal digits (magnitude at most
// 2147483647) or "$" and hexadecimal digits (at most 32 bits), and nothing behind.
// An accepted value is reduced to its low 16 bits, read as signed: "40000" is -25536;
// `written` keeps the number the text spells (40000), so a checker can tell a wrap.
ParsedInteger ParseInteger(std::string_view text);
