// Decimal text of numbers, and numbers from decimal or "$" hexadecimal text.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/routines.h"
#include "text/short_string.h"

// Decimal text of `value`, a "-" in front when negative, blanks in front up to
// `width` bytes. A longer text is returned whole.
ShortText FormatInteger(std::int64_t value, int width);

// For each n below 1000, four bytes at 4n: its three digits with zeros in front, then
// how many of them it shows (1 to 3). One flat array, so that four bytes read from any
// place inside it lie inside it.
inline constexpr std::array<char, 4000> kDigitTriples = [] {
  std::array<char, 4000> table{};
  for (int n = 0; n < 1000; ++n) {
    table[4 * n] = static_cast<char>('0' + n / 100);
    table[4 * n + 1] = static_cast<char>('0' + n / 10 % 10);
    table[4 * n + 2] = static_cast<char>('0' + n % 10);
    table[4 * n + 3] = static_cast<char>(n >= 100 ? 3 : n >= 10 ? 2 : 1);
  }
  return table;
}();

// FormatIntegerInto for any value and width.
char* FormatAnyIntegerInto(char* out, std::int64_t value, int width);

// FormatInteger's bytes written in place at `out`, which has room for the larger of
// `width` and 20 bytes (all of which it may write); returns the end of its text. A
// value from 0 to 999,999 in a width of at most 8, the fields of the listings, by
// table: blanks, then its one or two groups of three digits, each copied as four bytes
// (the byte behind the text is left past its end, within the room).
inline char* FormatIntegerInto(char* out, std::int64_t value, int width) {
  if (value < 0 || value >= 1000000 || width > 8) return FormatAnyIntegerInto(out, value, width);
  auto small = static_cast<std::uint32_t>(value);
  std::uint32_t high = small / 1000;
  const char* low = &kDigitTriples[4 * (small - high * 1000)];
  const char* first = high != 0 ? &kDigitTriples[4 * high] : low;
  int shown = first[3];
  int digits = high != 0 ? shown + 3 : shown;
  int length = width > digits ? width : digits;
  std::memcpy(out, "        ", 8);
  std::memcpy(out + length - digits, first + 3 - shown, 4);
  if (high != 0) std::memcpy(out + length - 3, low, 4);
  return out + length;
}

struct ParsedInteger {
  std::int16_t value;      // 0 when rejected
  std::uint16_t position;  // 0 when accepted, else the 1-based byte that was rejected
  std::int64_t written;    // the accepted number before its reduction to 16 bits, else 0
};
// Leading blanks, an optional "+" or "-", then decimal digits (magnitude at most
// 2147483647) or "$" and hexadecimal digits (at most 32 bits), and nothing behind.
// An accepted value is reduced to its low 16 bits, read as signed: "40000" is -25536;
// `written` keeps the number the text spells (40000), so a checker can tell a wrap.
inline ParsedInteger ParseInteger(std::string_view text);

// ParseInteger for any text, the common case too.
ParsedInteger ParseAnyInteger(std::string_view text);

inline ParsedInteger ParseInteger(std::string_view text) {
  // The common case inline: 1 to 9 decimal digits and nothing else, which cannot
  // overflow; the same value as the general way.
  const std::size_t n = text.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::uint32_t magnitude = 0;
  if (n == 4) {
    // Four digits at once, the first in the lowest byte.
    auto group = static_cast<std::uint32_t>(LoadFewBytes(bytes, 4));
    // Each byte 0x30 to 0x39: its high half 3, and still 3 with 6 added.
    if ((group & 0xF0F0F0F0u) != 0x30303030u ||
        ((group + 0x06060606u) & 0xF0F0F0F0u) != 0x30303030u) {
      return ParseAnyInteger(text);
    }
    group -= 0x30303030u;
    group = (group * 10 + (group >> 8)) & 0x00FF00FFu;  // two pairs of digits
    magnitude = (group * 100 + (group >> 16)) & 0xFFFFu;
  } else if (n - 1 < 9) {
    for (std::size_t k = 0; k < n; ++k) {
      std::uint32_t digit = std::uint32_t{bytes[k]} - '0';
      if (digit > 9) return ParseAnyInteger(text);
      magnitude = magnitude * 10 + digit;
    }
  } else {
    return ParseAnyInteger(text);
  }
  return ParsedInteger{static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude & 0xFFFF)), 0,
                       magnitude};
}
