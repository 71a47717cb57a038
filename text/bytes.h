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

// std::memmove for MoveBytes's long moves, kept out of line: inlined where a caller's
// short destination is known, a compiler would warn of a copy that never happens.
[[gnu::noinline]] inline void MoveLongBytes(unsigned char* to, const unsigned char* from,
                                            std::size_t n) {
  std::memmove(to, from, n);
}

// The first and the last `kSize` of `n` bytes (kSize <= n <= 2 * kSize), both read
// before either is written.
template <std::size_t kSize>
inline void MoveTwoPieces(unsigned char* to, const unsigned char* from, std::size_t n) {
  unsigned char head[kSize];
  unsigned char tail[kSize];
  std::memcpy(head, from, kSize);
  std::memcpy(tail, from + n - kSize, kSize);
  std::memcpy(to, head, kSize);
  std::memcpy(to + n - kSize, tail, kSize);
}

// Moves `n` bytes from `from` to `to`, as std::memmove does (the two may overlap): the
// short moves of a record, a field, a line or a block (up to 128 bytes) inline, as two
// fixed-size pieces, the longer ones through std::memmove.
inline void MoveBytes(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (n >= 16) {
    if (n > 128) {
      MoveLongBytes(d, s, n);
    } else if (n > 64) {
      MoveTwoPieces<64>(d, s, n);
    } else if (n > 32) {
      MoveTwoPieces<32>(d, s, n);
    } else {
      MoveTwoPieces<16>(d, s, n);
    }
  } else if (n >= 8) {
    MoveTwoPieces<8>(d, s, n);
  } else if (n >= 4) {
    MoveTwoPieces<4>(d, s, n);
  } else if (n >= 2) {
    MoveTwoPieces<2>(d, s, n);
  } else if (n == 1) {
    d[0] = s[0];
  }
}

// The first and the last `kSize` of `n` bytes (kSize <= n <= 2 * kSize), copied
// straight: the two places do not overlap.
template <std::size_t kSize>
inline void CopyTwoPieces(unsigned char* to, const unsigned char* from, std::size_t n) {
  std::memcpy(to, from, kSize);
  std::memcpy(to + n - kSize, from + n - kSize, kSize);
}

// MoveBytes for places that do not overlap, as std::memcpy: up to 32 bytes the pieces
// are copied without holding them first; a longer copy is a MoveBytes (whose pieces a
// compiler does not take for copies past a short destination's end).
inline void CopyBytes(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (n >= 16) {
    if (n > 64) {
      MoveLongBytes(d, s, n);
    } else if (n > 32) {
      MoveTwoPieces<32>(d, s, n);
    } else {
      CopyTwoPieces<16>(d, s, n);
    }
  } else if (n >= 8) {
    CopyTwoPieces<8>(d, s, n);
  } else if (n >= 4) {
    CopyTwoPieces<4>(d, s, n);
  } else if (n >= 2) {
    CopyTwoPieces<2>(d, s, n);
  } else if (n == 1) {
    d[0] = s[0];
  }
}
