// What a text stream is made of: one host handle and one 128-byte buffer. The data
// only; the operations on it are in common/text_stream.h.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "text/utf8_source.h"

enum class StreamState : std::uint8_t { kClosed, kReading, kWriting };
inline constexpr std::uint32_t kTextBufferSize = kSourceBlockSize;

// A byte stream on one host handle through a 128-byte buffer. A stream open for
// writing delivers at every WriteLineEnd and FinishWrite when it is immediate (a
// character device, and always the error channel), else in 128-byte blocks and at
// its close. A standard stream that converts (`conversion` not kNone: on a terminal that
// shows Unicode, or any standard stream under TEVO_ENCODING=UTF-8) gets its Shift-JIS
// text converted on delivery (common/terminal.h); `host_bits` tells which buffered
// bytes came from the host, `field_ends` which end a text field (both kept on such a
// stream only, the one that reads them). A stream on a terminal (`on_terminal`) is
// written straight to it, never through the request log.
struct TextStream {
  HostHandle handle = kNoHandle;
  StreamState state = StreamState::kClosed;
  bool standard = false;   // an inherited standard handle: never closed
  bool immediate = false;  // delivery at each line end or prompt
  bool ended = false;      // the host returned no more bytes (or failed)
  bool failed = false;     // a delivery failed: nothing is delivered any more
  std::uint32_t position = 0;
  std::uint32_t count = 0;
  unsigned char buffer[kTextBufferSize] = {};
  HostTerminal conversion = HostTerminal::kNone;      // the conversion on delivery
  bool on_terminal = false;                           // written to a terminal
  std::uint8_t host_bits[kTextBufferSize / 8] = {};   // bit i: buffer[i] is host text
  std::uint8_t field_ends[kTextBufferSize / 8] = {};  // bit i: buffer[i] ends a field
  SourceConversion source;                            // a reading stream's source
};
