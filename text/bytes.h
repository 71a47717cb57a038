// Small facts about bytes that every unit shares: the Shift-JIS (code page 932) lead
// byte ranges and the digits of hexadecimal text. Written once here, used everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// std::memcpy for CopyBytes's long copies, kept out of line: inlined where a caller's
// short destination is known, a compiler would warn of a copy that never happens.
[[gnu::noinline]] inline void CopyLongBytes(unsigned char* to, const unsigned char* from,
                                            std::size_t n) {
  std::memcpy(to, from, n);
}

// Copies `n` bytes from `from` to `to` (which do not overlap), as std::memcpy does: the
// short copies of a record or a line (up to 64 bytes) inline, as two fixed-size copies
// that may overlap each other in the middle, the longer ones through std::memcpy.
inline void CopyBytes(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (n >= 16) {
    if (n > 64) {
      CopyLongBytes(d, s, n);
    } else if (n > 32) {
      std::memcpy(d, s, 32);
      std::memcpy(d + n - 32, s + n - 32, 32);
    } else {
      std::memcpy(d, s, 16);
      std::memcpy(d + n - 16, s + n - 16, 16);
    }
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(d, s, 2);
    std::memcpy(d + n - 2, s + n - 2, 2);
  } else if (n == 1) {
    d[0] = s[0];
  }
}
