// What a text stream is made of: one host handle and one 128-byte buffer. The data,
// and how a failed play of the request log puts standard output back; the operations
// on it are in common/text_stream.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/request_log.h"
#include "common/terminal.h"
#include "host/host.h"
#include "text/utf8.h"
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
  std::int64_t offset = 0;         // a reading stream's bytes taken from its handle
  std::int64_t handle_offset = 0;  // where its handle is (a reader ahead may have moved it)
  TextStream* shares = nullptr;    // a reader ahead: the stream whose handle it reads
  // Bytes already read from the handle that the reading takes first (ReadLeadFirst),
  // and whether the handle had ended behind them.
  const unsigned char* lead = nullptr;
  std::uint32_t lead_count = 0;
  std::uint32_t lead_position = 0;
  bool lead_ends = false;
};

// Puts standard output back to what it held when the model made the request that a play
// of the request log found failed (common/request_log.h): the bytes it held then, or,
// when that request was a delivery of its own, nothing, and (unless a break cut it) it
// never delivers again. The run's status applies it with the played failure
// (common/io_status.h).
inline void RestoreAtFailure(TextStream& output, const request_log::PlayedFailure& failure) {
  if (failure.on_output) {
    output.count = 0;
    output.failed = failure.error != kHostBreak;
  } else if (output.state == StreamState::kWriting) {
    if (failure.held_bytes != nullptr) std::memcpy(output.buffer, failure.held_bytes, failure.held);
    output.count = failure.held;
  }
  // Field ends behind the bytes put back belong to bytes the model never held.
  for (std::uint32_t i = output.count; i < kTextBufferSize; ++i) {
    MarkFieldEnd(output.field_ends, i, false);
  }
}
