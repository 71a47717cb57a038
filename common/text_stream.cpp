#include "common/text_stream.h"

#include <cstring>

#include "common/errors.h"
#include "common/host_name.h"
#include "common/io_status.h"
#include "common/outputs.h"
#include "common/request_log.h"
#include "common/routines.h"
#include "common/terminal.h"

namespace {

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kEndMarker = 0x1A;
constexpr int kEndOfStream = -1;

// Delivers what `stream` (stream.terminal not kNone) holds to its terminal. With
// `hold_back` (a delivery because the buffer is full, in the middle of a write) a
// lead byte at the end stays in the buffer as its first byte, so that a character
// split between two deliveries is shown whole; otherwise the buffer is emptied.
HostError DeliverToTerminal(TextStream& stream, bool hold_back) {
  std::uint32_t count = stream.count;
  std::uint32_t held = 0;
  HostError error = kHostOk;
  if (stream.terminal == HostTerminal::kConsole) {
    char16_t units[kTextBufferSize];
    std::uint32_t n =
        ConvertForConsole(stream.buffer, stream.host_bits, count, hold_back, units, &held);
    if (n > 0) error = HostWriteConsole(stream.handle, units, n);
  } else {
    unsigned char bytes[3 * kTextBufferSize];
    std::uint32_t n =
        ConvertForUtf8(stream.buffer, stream.host_bits, count, hold_back, bytes, &held);
    std::uint32_t done = 0;
    if (n > 0) error = HostWrite(stream.handle, bytes, n, &done);
  }
  // A terminal is a character device: the count it took is not compared.
  stream.count = 0;
  if (held == 1) {
    bool host = IsHostByte(stream.host_bits, count - 1);
    stream.buffer[0] = stream.buffer[count - 1];
    MarkOrigin(stream.host_bits, 0, host);
    stream.count = 1;
  }
  return error;
}

// Hands the buffered bytes of a writing stream to the host; the buffer is empty
// afterwards whatever the outcome (on a terminal, `buffer_full` may keep the first
// half of a split character for the next delivery).
// A stream whose delivery failed once never delivers again: the bytes behind a lost
// block would not follow what the host has.
void Deliver(TextStream& stream, bool buffer_full = false) {
  if (stream.terminal != HostTerminal::kNone && !stream.failed) {
    // A terminal write goes to the host on its own, behind everything logged before it.
    if (Note(request_log::Direct())) return;
    if (Pending()) {
      stream.count = 0;
      return;
    }
    HostError error = DeliverToTerminal(stream, buffer_full);
    if (error != kHostOk && error != kHostBreak) stream.failed = true;
    Note(error);
    return;
  }
  std::uint32_t count = stream.count;
  stream.count = 0;
  if (count == 0 || stream.failed) return;
  std::uint32_t held = HeldStandardOutput();
  std::uint32_t done = 0;
  request_log::Result result = request_log::Write(stream.handle, stream.buffer, count, &done, held);
  if (result.played.error != kHostOk && Note(request_log::Result{kHostOk, result.played})) {
    return;
  }
  HostError error = result.error;
  if (error == kHostOk && done < count && !HostIsCharacterDevice(stream.handle))
    error = kErrorDiskWrite;
  if (error != kHostOk && error != kHostBreak) stream.failed = true;
  Note(error);
}

// While a failure is pending no byte is taken, not even the rest of one WriteText. Only
// a terminal stream reads the origin of its bytes, so only it marks them.
void PutByte(TextStream& stream, unsigned char byte, bool host = false) {
  if (Pending()) return;
  if (stream.terminal != HostTerminal::kNone) MarkOrigin(stream.host_bits, stream.count, host);
  stream.buffer[stream.count++] = byte;
  if (stream.count == kTextBufferSize) Deliver(stream, true);
}

// Puts `n` bytes of `bytes` (blanks when it is null), of the host's encoding when `host`,
// as PutByte does one by one: each full block is delivered, and once a failure is
// pending the rest is dropped. Origins are marked on a terminal stream only.
void PutBytes(TextStream& stream, const unsigned char* bytes, std::size_t n, bool host) {
  // The common case in one step: bytes that fit the buffer and need no origin marks.
  if (bytes != nullptr && n < kTextBufferSize - stream.count &&
      stream.terminal == HostTerminal::kNone) {
    if (Pending()) return;
    std::memcpy(stream.buffer + stream.count, bytes, n);
    stream.count += static_cast<std::uint32_t>(n);
    return;
  }
  while (n > 0 && !Pending()) {
    std::size_t room = kTextBufferSize - stream.count;
    std::size_t take = n < room ? n : room;
    if (stream.terminal != HostTerminal::kNone) {
      for (std::size_t i = 0; i < take; ++i) {
        MarkOrigin(stream.host_bits, stream.count + static_cast<std::uint32_t>(i), host);
      }
    }
    if (bytes != nullptr) {
      std::memcpy(stream.buffer + stream.count, bytes, take);
      bytes += take;
    } else {
      std::memset(stream.buffer + stream.count, ' ', take);
    }
    stream.count += static_cast<std::uint32_t>(take);
    n -= take;
    if (stream.count == kTextBufferSize) Deliver(stream, true);
  }
}

// True when `stream` may be written now; sets 105 for a stream not open for writing.
bool Writable(TextStream& stream) {
  if (Halted()) return false;
  if (!stream.standard) EmptyAwaitingOutputs();
  if (Pending()) return false;
  if (stream.state != StreamState::kWriting) {
    Fail(kErrorNotOpenForOutput);
    return false;
  }
  return true;
}

// True when `stream` may be read now; sets 104 for a stream not open for reading.
bool Readable(TextStream& stream) {
  if (Halted()) return false;
  if (!stream.standard) EmptyAwaitingOutputs();
  if (Pending()) return false;
  if (stream.state != StreamState::kReading) {
    Fail(kErrorNotOpenForInput);
    return false;
  }
  return true;
}

// The next byte of a reading stream without moving past it, or kEndOfStream at
// 0x1A, at the end of the input, after a failed read or under a halt.
int Peek(TextStream& stream) {
  if (stream.position == stream.count) {
    if (stream.ended || Halted()) return kEndOfStream;
    std::uint32_t done = 0;
    request_log::Result result =
        request_log::Read(stream.handle, stream.buffer, kTextBufferSize, &done);
    if (Note(result)) return kEndOfStream;
    stream.position = 0;
    stream.count = result.error == kHostOk ? done : 0;
    if (stream.count == 0) {
      stream.ended = true;
      return kEndOfStream;
    }
  }
  unsigned char byte = stream.buffer[stream.position];
  return byte == kEndMarker ? kEndOfStream : byte;
}

void Reset(TextStream& stream, HostHandle handle, StreamState state, bool standard,
           bool immediate) {
  stream.handle = handle;
  stream.state = state;
  stream.standard = standard;
  stream.immediate = immediate;
  stream.ended = false;
  stream.failed = false;
  stream.position = 0;
  stream.count = 0;
  stream.terminal = HostTerminal::kNone;
}

void OpenText(TextStream& stream, std::string_view name, HostHold hold) {
  if (Halted()) return;
  if (stream.state != StreamState::kClosed) CloseText(stream);
  EmptyAwaitingOutputs();
  if (Pending()) return;
  HostHandle handle = kNoHandle;
  if (Note(request_log::Direct())) return;
  HostError error = HostOpen(HostName(name).bytes, HostAccess::kRead, hold, &handle);
  if (Note(error)) return;
  if (error == kHostOk) {
    Reset(stream, handle, StreamState::kReading, false, false);
    request_log::AdoptForReading(handle);
  }
}

void PutText(TextStream& stream, std::string_view text, int width, bool host) {
  if (!Writable(stream)) return;
  if (static_cast<long>(text.size()) < width) {
    PutBytes(stream, nullptr, static_cast<std::size_t>(width) - text.size(), host);
  }
  PutBytes(stream, reinterpret_cast<const unsigned char*>(text.data()), text.size(), host);
}

}  // namespace

void OpenStandardText(TextStream& stream, int number, bool for_writing, Delivery delivery) {
  if (Halted()) return;
  if (stream.state != StreamState::kClosed) CloseText(stream);
  HostHandle handle = HostStandardHandle(number);
  bool immediate = delivery == Delivery::kImmediate || HostIsCharacterDevice(handle);
  Reset(stream, handle, for_writing ? StreamState::kWriting : StreamState::kReading, true,
        immediate);
  if (for_writing) stream.terminal = HostTerminalOf(handle);
  if (for_writing && number == 1 && !immediate && stream.terminal == HostTerminal::kNone) {
    request_log::AdoptForWriting(handle, true);
  }
}

void OpenTextForReading(TextStream& stream, std::string_view name) {
  OpenText(stream, name, HostHold::kNone);
}

void OpenTextForListing(TextStream& stream, std::string_view name) {
  OpenText(stream, name, HostHold::kShared);
}

void CreateText(TextStream& stream, std::string_view name) {
  if (Halted()) return;
  if (stream.state != StreamState::kClosed) CloseText(stream);
  if (Pending()) return;
  HostHandle handle = kNoHandle;
  if (Note(request_log::Direct())) return;
  HostError error = HostCreate(HostName(name).bytes, &handle);
  if (Note(error)) return;
  if (error == kHostOk) {
    Reset(stream, handle, StreamState::kWriting, false, HostIsCharacterDevice(handle));
    AwaitEmptying(handle);
  }
}

namespace {

// The bytes that stop a line's bytes: its line end (CR, LF) and the end marker 0x1A.
constexpr bool kStopsLine[256] = {false, false, false, false, false, false, false, false, false,
                                  false, true,  false, false, true,  false, false, false, false,
                                  false, false, false, false, false, false, false, false, true};

// The index of the first byte in [from, to) of `bytes` that stops a line, else `to`;
// only bytes below 0x1B can.
std::uint32_t ScanLine(const unsigned char* bytes, std::uint32_t from, std::uint32_t to) {
  const unsigned char* at = bytes + from;
  const unsigned char* end = bytes + to;
  for (;;) {
    at = FindByteBelow(at, end, 0x1B);
    if (at == end || kStopsLine[*at]) return static_cast<std::uint32_t>(at - bytes);
    ++at;
  }
}

// The line's kept bytes, a run of the buffer at a time, up to a line end or 0x1A.
void TakeLineBytes(TextStream& stream, ShortText& line) {
  while (!line.full() && Peek(stream) != kEndOfStream) {
    std::uint32_t n = stream.count - stream.position;
    std::uint32_t room = static_cast<std::uint32_t>(ShortText::kCapacity - line.size());
    std::uint32_t to = stream.position + (n < room ? n : room);
    std::uint32_t k = ScanLine(stream.buffer, stream.position, to);
    line.Append(std::string_view(reinterpret_cast<const char*>(stream.buffer + stream.position),
                                 k - stream.position));
    stream.position = k;
    if (k < to) break;
  }
}

}  // namespace

void ReadTextLine(TextStream& stream, ShortText& line) {
  // The three-argument ReadTextLine without its facts: the same bytes and positions.
  line.Clear();
  if (!Readable(stream)) return;
  TakeLineBytes(stream, line);
  while (Peek(stream) != kEndOfStream) {
    std::uint32_t p = ScanLine(stream.buffer, stream.position, stream.count);
    stream.position = p;
    if (p == stream.count) continue;
    unsigned char byte = stream.buffer[p];
    if (byte == kEndMarker) break;
    ++stream.position;
    if (byte == kCR && Peek(stream) == kLF) ++stream.position;
    break;
  }
}

void ReadTextLine(TextStream& stream, ShortText& line, LineFacts& facts) {
  line.Clear();
  facts = LineFacts{};
  if (!Readable(stream)) return;
  TakeLineBytes(stream, line);
  facts.length = static_cast<std::int64_t>(line.size());
  // The rest of the line, up to and including its line end.
  bool line_end = false;
  while (Peek(stream) != kEndOfStream) {
    std::uint32_t p = ScanLine(stream.buffer, stream.position, stream.count);
    // The bytes skipped behind the kept ones count, the first few are kept as facts.
    for (std::uint32_t i = stream.position; i < p && !facts.cut_start.full(); ++i) {
      facts.cut_start.Append(stream.buffer[i]);
    }
    facts.length += p - stream.position;
    stream.position = p;
    if (p == stream.count) continue;
    unsigned char byte = stream.buffer[p];
    if (byte == kEndMarker) break;
    ++stream.position;
    if (byte == kCR && Peek(stream) == kLF) ++stream.position;
    line_end = true;
    break;
  }
  // Stopped before a line end with bytes left in the buffer: at a 0x1A.
  facts.at_end_marker = !line_end && stream.position < stream.count;
}

std::int64_t CountBytesFromEndMarker(TextStream& stream) {
  if (!Readable(stream) || Peek(stream) != kEndOfStream || stream.position == stream.count) {
    return 0;
  }
  // Behind the marker the bytes are counted straight from the host, never as text.
  std::int64_t count = stream.count - stream.position;
  stream.position = stream.count;
  while (!stream.ended && !Pending()) {
    std::uint32_t done = 0;
    request_log::Result result =
        request_log::Read(stream.handle, stream.buffer, kTextBufferSize, &done);
    if (Note(result)) return 0;
    if (result.error != kHostOk || done == 0) break;
    count += done;
  }
  // The buffer stays empty and the stream ended, so every later read sees the end.
  stream.position = 0;
  stream.count = 0;
  stream.ended = true;
  return count;
}

bool AtEndOfText(TextStream& stream) {
  if (!Readable(stream)) return true;
  return Peek(stream) == kEndOfStream;
}

void WriteText(TextStream& stream, std::string_view text, int width) {
  PutText(stream, text, width, false);
}

void WriteHostText(TextStream& stream, std::string_view text, int width) {
  PutText(stream, text, width, true);
}

void WriteChar(TextStream& stream, unsigned char byte, int width) {
  if (!Writable(stream)) return;
  for (int i = 1; i < width; ++i) PutByte(stream, ' ');
  PutByte(stream, byte);
}

void WriteLine(TextStream& stream, const char* bytes, std::size_t n) {
  if (!Writable(stream)) return;
  if (n + 2 < kTextBufferSize - stream.count && stream.terminal == HostTerminal::kNone) {
    // The whole line and its line end fit the buffer: no delivery falls inside it.
    std::memcpy(stream.buffer + stream.count, bytes, n);
    stream.buffer[stream.count + n] = kCR;
    stream.buffer[stream.count + n + 1] = kLF;
    stream.count += static_cast<std::uint32_t>(n + 2);
  } else {
    PutBytes(stream, reinterpret_cast<const unsigned char*>(bytes), n, false);
    static constexpr unsigned char kLineEnd[2] = {kCR, kLF};
    PutBytes(stream, kLineEnd, 2, false);
  }
  // FinishWrite: the stream was writable above, so only a failure since then stops it.
  if (stream.immediate && !Pending()) Deliver(stream);
}

void WriteLineEnd(TextStream& stream) {
  if (!Writable(stream)) return;
  PutByte(stream, kCR);
  PutByte(stream, kLF);
  FinishWrite(stream);
}

void FinishWrite(TextStream& stream) {
  if (!Writable(stream)) return;
  if (stream.immediate) Deliver(stream);
}

void CloseText(TextStream& stream) {
  if (Halted()) return;
  if (stream.state == StreamState::kClosed) {
    Fail(kErrorFileNotOpen);
    return;
  }
  if (!stream.standard) EmptyAwaitingOutputs();
  if (stream.state == StreamState::kWriting && !Pending()) Deliver(stream);
  if (Halted()) return;
  if (!stream.standard) {
    ForgetAwaiting(stream.handle);
    if (Note(request_log::Close(stream.handle))) return;
  } else if (stream.state == StreamState::kWriting) {
    // A standard stream has delivered everything once closed.
    if (Note(request_log::Play())) return;
  }
  Reset(stream, kNoHandle, StreamState::kClosed, false, false);
}
