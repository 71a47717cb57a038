// Small facts about bytes that every unit shares: the Shift-JIS (code page 932) lead
// byte ranges and the digits of hexadecimal text. Written once here, used everywhere.
#pragma once

#include <cstdint>

// True when `byte` lies in a lead-byte range of Shift-JIS (0x81..0x9F, 0xE0..0xFC): it
// begins a double-byte character when it stands where a character begins.
constexpr bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True when `byte` can be the second byte of a double-byte Shift-JIS character
// (0x40..0xFC but 0x7F).
constexpr bool IsTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// The upper-case hexadecimal digit of `value` (0..15).
constexpr char HexDigit(unsigned value) {
  return "0123456789ABCDEF"[value & 0xF];
}
