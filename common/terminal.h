// The last step of a standard stream's delivery when it goes to a terminal that shows
// Unicode: the tools' Shift-JIS (CP932) text is converted to the terminal's encoding
// there, and bytes that came from the host (arguments, paths) go out as the host's
// own text. Files, pipes and every other delivery get the bytes unchanged; this unit
// is never involved in them. It converts bytes only: the stream that delivers them
// (common/text_stream.cpp) hands it a buffer and its origin bits.
#pragma once

#include <cstdint>

#include "host/host.h"

// Marks byte `index` of a stream buffer as host text (`host`) or Shift-JIS text, in
// `host_bits` (one bit per buffered byte).
inline void MarkOrigin(std::uint8_t* host_bits, std::uint32_t index, bool host) {
  std::uint8_t bit = static_cast<std::uint8_t>(1u << (index % 8));
  if (host) {
    host_bits[index / 8] = static_cast<std::uint8_t>(host_bits[index / 8] | bit);
  } else {
    host_bits[index / 8] = static_cast<std::uint8_t>(host_bits[index / 8] & ~bit);
  }
}

// True when byte `index` is marked as host text in `host_bits`.
inline bool IsHostByte(const std::uint8_t* host_bits, std::uint32_t index) {
  return (host_bits[index / 8] >> (index % 8) & 1) != 0;
}

// Decodes the Shift-JIS character at the front of `bytes` (`size` >= 1): its code
// point, with `*used` the bytes it took (1 or 2). A byte that begins no character, and
// a lead byte whose second byte is missing or no partner for it, is U+FFFD and takes
// one byte, so decoding goes on at the byte behind it.
char32_t DecodeCp932(const unsigned char* bytes, std::uint32_t size, std::uint32_t* used);

// The buffered bytes `bytes[0..count)`, with their origins in `host_bits`, as a
// terminal of kind `kind` takes them:
//   kUtf8: Shift-JIS characters as UTF-8, host bytes unchanged; `out` holds at least
//          3 bytes per input byte.
//   kConsole: Shift-JIS characters and host text (HostTextToUtf16) as UTF-16 units;
//          `out` holds at least one unit per input byte.
// When `hold_back` is set, a lead byte at the very end whose partner may still come
// is not converted: `*held` is 1 then, else 0. Returns the bytes or units written.
std::uint32_t ConvertForUtf8(const unsigned char* bytes, const std::uint8_t* host_bits,
                             std::uint32_t count, bool hold_back, unsigned char* out,
                             std::uint32_t* held);
std::uint32_t ConvertForConsole(const unsigned char* bytes, const std::uint8_t* host_bits,
                                std::uint32_t count, bool hold_back, char16_t* out,
                                std::uint32_t* held);
