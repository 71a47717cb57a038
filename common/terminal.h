// The last step of a standard stream's delivery when it converts: to a terminal that
// shows Unicode, or to any standard stream written in UTF-8 by the setting. The tools'
// Shift-JIS (CP932) text becomes UTF-8 or UTF-16 there, bytes that came from the host
// (arguments, paths) go out as the host's own text, and a character is never made of
// bytes of two fields. Files for TEVO never convert. It converts bytes only: the
// stream that delivers them (common/text_stream.cpp) hands it a buffer and its marks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

// Bits beside a stream buffer, one per buffered byte, set by `on`.
inline void SetBufferBit(std::uint8_t* bits, std::uint32_t index, bool on) {
  std::uint8_t bit = static_cast<std::uint8_t>(1u << (index % 8));
  bits[index / 8] = static_cast<std::uint8_t>(on ? bits[index / 8] | bit : bits[index / 8] & ~bit);
}
inline bool BufferBit(const std::uint8_t* bits, std::uint32_t index) {
  return (bits[index / 8] >> (index % 8) & 1) != 0;
}

// The origin bits: byte `index` is host text (`host`) or Shift-JIS text.
inline void MarkOrigin(std::uint8_t* host_bits, std::uint32_t index, bool host) {
  SetBufferBit(host_bits, index, host);
}
inline bool IsHostByte(const std::uint8_t* host_bits, std::uint32_t index) {
  return BufferBit(host_bits, index);
}

// The field ends: byte `index` ends a text field (a column that may be cut inside a
// character), so that a lead byte there is U+FFFD and never pairs with the byte behind it.
inline void MarkFieldEnd(std::uint8_t* field_ends, std::uint32_t index, bool ends) {
  SetBufferBit(field_ends, index, ends);
}
inline bool IsFieldEnd(const std::uint8_t* field_ends, std::uint32_t index) {
  return BufferBit(field_ends, index);
}

// The buffered bytes `bytes[0..count)`, with their origins in `host_bits` and their
// field ends in `field_ends`, as a reader of kind `kind` takes them:
//   kUtf8: Shift-JIS characters as UTF-8, host bytes as the host's text in UTF-8
//          (HostTextToUtf8); `out` holds at least 3 bytes per input byte.
//   kConsole: Shift-JIS characters and host text (HostTextToUtf16) as UTF-16 units;
//          `out` holds at least one unit per input byte.
// When `hold_back` is set, a lead byte at the very end (not a field end) whose partner
// may still come is not converted: `*held` is 1 then, else 0. Returns the bytes or units written.
std::uint32_t ConvertForUtf8(const unsigned char* bytes, const std::uint8_t* host_bits,
                             const std::uint8_t* field_ends, std::uint32_t count, bool hold_back,
                             unsigned char* out, std::uint32_t* held);
std::uint32_t ConvertForConsole(const unsigned char* bytes, const std::uint8_t* host_bits,
                                const std::uint8_t* field_ends, std::uint32_t count, bool hold_back,
                                char16_t* out, std::uint32_t* held);
