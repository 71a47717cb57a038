#include "common/text_stream.h"

#include <cstring>

#include "common/encoding_setting.h"
#include "common/errors.h"
#include "common/host_name.h"
#include "common/io_status.h"
#include "common/outputs.h"
#include "common/request_log.h"
#include "common/terminal.h"
#include "text/bytes.h"
#include "text/routines.h"

namespace {

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kEndMarker = 0x1A;
constexpr int kEndOfStream = -1;

// The field ends of `stream` from byte `from` on are cleared: bytes put there later
// begin no field of their own until WriteField marks one.
void ClearFieldEnds(TextStream& stream, std::uint32_t from) {
  for (std::uint32_t i = from; i < kTextBufferSize; ++i) MarkFieldEnd(stream.field_ends, i, false);
}

// After a delivery of `count` bytes that held back `held` (0 or 1) lead byte at the
// end: that byte begins the buffer, with its origin, and every field end is cleared.
void KeepHeldByte(TextStream& stream, std::uint32_t count, std::uint32_t held) {
  stream.count = 0;
  if (held == 1) {
    bool host = IsHostByte(stream.host_bits, count - 1);
    stream.buffer[0] = stream.buffer[count - 1];
    MarkOrigin(stream.host_bits, 0, host);
    stream.count = 1;
  }
  ClearFieldEnds(stream, 0);
}

// Delivers what `stream` (stream.on_terminal) holds to its terminal. With `hold_back`
// (a delivery because the buffer is full, in the middle of a write) a lead byte at the
// end stays in the buffer as its first byte, so that a character split between two
// deliveries is shown whole; otherwise the buffer is emptied.
HostError DeliverToTerminal(TextStream& stream, bool hold_back) {
  std::uint32_t count = stream.count;
  std::uint32_t held = 0;
  HostError error = kHostOk;
  if (stream.conversion == HostTerminal::kConsole) {
    char16_t units[kTextBufferSize];
    std::uint32_t n = ConvertForConsole(stream.buffer, stream.host_bits, stream.field_ends, count,
                                        hold_back, units, &held);
    if (n > 0) error = request_log::WriteConsoleAlone(stream.handle, units, n);
  } else {
    unsigned char bytes[3 * kTextBufferSize];
    std::uint32_t n = ConvertForUtf8(stream.buffer, stream.host_bits, stream.field_ends, count,
                                     hold_back, bytes, &held);
    std::uint32_t done = 0;
    if (n > 0) error = request_log::WriteAlone(stream.handle, bytes, n, &done);
  }
  // A terminal is a character device: the count it took is not compared.
  KeepHeldByte(stream, count, held);
  return error;
}

void DeliverSlowly(TextStream& stream, bool buffer_full);

// Hands the buffered bytes of a writing stream to the host; the buffer is empty
// afterwards whatever the outcome (a stream that converts, on `buffer_full`, may keep
// the first half of a split character for the next delivery).
// A stream whose delivery failed once never delivers again: the bytes behind a lost
// block would not follow what the host has.
// A standard stream that converts and is no terminal hands the request log its
// converted bytes: one model request per delivery, as for any other stream, so a fault
// on that request is the fault of this delivery in both request modes.
void Deliver(TextStream& stream, bool buffer_full = false) {
  // The common case in one step: a block the log takes as it stands.
  if (stream.conversion == HostTerminal::kNone && !stream.on_terminal && !stream.failed &&
      stream.count != 0) {
    std::uint32_t count = stream.count;
    stream.count = 0;
    unsigned char* to = request_log::LogInPlace(stream.handle, count, 1, HeldStandardOutput());
    if (to != nullptr) {
      if (count == kTextBufferSize) {
        std::memcpy(to, stream.buffer, kTextBufferSize);  // a full block, in fixed-size moves
      } else {
        CopyBytes(to, stream.buffer, count);
      }
      return;
    }
    stream.count = count;
  }
  DeliverSlowly(stream, buffer_full);
}

// Deliver past its common case, apart so that the common case stays small.
[[gnu::noinline]] void DeliverSlowly(TextStream& stream, bool buffer_full) {
  if (stream.on_terminal && !stream.failed) {
    // A terminal write goes to the host on its own, behind everything logged before it.
    if (Note(request_log::Alone())) return;
    if (Pending()) {
      KeepHeldByte(stream, stream.count, 0);
      return;
    }
    HostError error = DeliverToTerminal(stream, buffer_full);
    if (error != kHostOk && error != kHostBreak) stream.failed = true;
    Note(error, On(Request::kWrite, stream.handle));
    return;
  }
  std::uint32_t count = stream.count;
  stream.count = 0;
  if (count == 0 || stream.failed) return;
  const unsigned char* bytes = stream.buffer;
  std::uint32_t size = count;
  std::uint32_t held = 0;
  unsigned char converted[3 * kTextBufferSize];
  if (stream.conversion == HostTerminal::kUtf8) {
    size = ConvertForUtf8(stream.buffer, stream.host_bits, stream.field_ends, count, buffer_full,
                          converted, &held);
    bytes = converted;
    if (size == 0) {  // only a lead byte, held back: no request
      KeepHeldByte(stream, count, held);
      return;
    }
  }
  std::uint32_t held_output = HeldStandardOutput();
  std::uint32_t done = 0;
  request_log::Result result = request_log::Write(stream.handle, bytes, size, &done, held_output);
  if (result.played.error != kHostOk) {
    // The model's state at the failed request is back in the buffer (common/text_buffer.h).
    if (NotePlayed(result)) return;
  } else if (stream.conversion != HostTerminal::kNone) {
    KeepHeldByte(stream, count, held);
  }
  HostError error = result.error;
  if (error == kHostOk && done < size && !HostIsCharacterDevice(stream.handle))
    error = kErrorDiskWrite;
  if (error != kHostOk && error != kHostBreak) stream.failed = true;
  if (error != kHostOk) Note(error, On(Request::kWrite, stream.handle));  // kHostOk notes nothing
}

// While a failure is pending no byte is taken, not even the rest of one WriteText. Only
// a stream that converts reads the origin of its bytes, so only it marks them.
void PutByte(TextStream& stream, unsigned char byte, bool host = false) {
  if (Pending()) return;
  if (stream.conversion != HostTerminal::kNone) MarkOrigin(stream.host_bits, stream.count, host);
  stream.buffer[stream.count++] = byte;
  if (stream.count == kTextBufferSize) Deliver(stream, true);
}

// Puts `n` bytes of `bytes` (blanks when it is null), of the host's encoding when `host`,
// as PutByte does one by one: each full block is delivered, and once a failure is
// pending the rest is dropped. Origins are marked on a stream that converts only.
void PutBytes(TextStream& stream, const unsigned char* bytes, std::size_t n, bool host) {
  // The common case in one step: bytes that fit the buffer and need no origin marks.
  if (bytes != nullptr && n < kTextBufferSize - stream.count &&
      stream.conversion == HostTerminal::kNone) {
    if (Pending()) return;
    CopyBytes(stream.buffer + stream.count, bytes, n);
    stream.count += static_cast<std::uint32_t>(n);
    return;
  }
  while (n > 0 && !Pending()) {
    if (stream.count == 0 && n >= kTextBufferSize && bytes != nullptr &&
        stream.conversion == HostTerminal::kNone && !stream.on_terminal && !stream.failed) {
      // Whole blocks straight from the bytes, as a run of deliveries in one call.
      auto blocks = static_cast<std::uint32_t>(n / kTextBufferSize);
      if (request_log::LogWrites(stream.handle, bytes, kTextBufferSize, blocks,
                                 HeldStandardOutput())) {
        bytes += blocks * kTextBufferSize;
        n -= blocks * kTextBufferSize;
        continue;
      }
    }
    std::size_t room = kTextBufferSize - stream.count;
    std::size_t take = n < room ? n : room;
    if (stream.conversion != HostTerminal::kNone) {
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

// PutBytes for a stream that does not convert: the bytes up to the end of the buffer,
// the full block delivered, and so on; once a failure is pending the rest is dropped.
void PutPlain(TextStream& stream, const unsigned char* bytes, std::size_t n) {
  while (!Pending()) {
    std::size_t room = kTextBufferSize - stream.count;
    if (n < room) {
      CopyBytes(stream.buffer + stream.count, bytes, n);
      stream.count += static_cast<std::uint32_t>(n);
      return;
    }
    CopyBytes(stream.buffer + stream.count, bytes, room);
    stream.count = kTextBufferSize;
    bytes += room;
    n -= room;
    Deliver(stream, true);
  }
}

// Readies `stream` for a write: a file's write first empties the outputs still waiting
// (common/outputs.h); then true when it may be written now (105 for a stream not open
// for writing).
bool ReadyForWriting(TextStream& stream) {
  if (Halted()) return false;
  if (!stream.standard) EmptyAwaitingOutputs();
  if (Pending()) return false;
  if (stream.state != StreamState::kWriting) {
    Fail(kErrorNotOpenForOutput, On(Request::kWrite, stream.handle));
    return false;
  }
  return true;
}

// Readies `stream` for a read: a file's read first empties the outputs still waiting
// (common/outputs.h); then true when it may be read now (104 for a stream not open for
// reading).
bool ReadyForReading(TextStream& stream) {
  if (Halted()) return false;
  if (!stream.standard && Layer().awaiting.count != 0) EmptyAwaitingOutputs();
  if (Pending()) return false;
  if (stream.state != StreamState::kReading) {
    Fail(kErrorNotOpenForInput, On(Request::kRead, stream.handle));
    return false;
  }
  return true;
}

// One model read of the source's bytes as they are, into `bytes` (room for `size`):
// the bytes that came, 0 at the end, after a failure or under a halt.
std::uint32_t ReadHandleBlock(TextStream& stream, unsigned char* bytes, std::uint32_t size) {
  std::uint32_t done = 0;
  request_log::Result result = request_log::Read(stream.handle, bytes, size, &done);
  // Nothing failed: what Note would answer for it, without noting.
  if (result.error == kHostOk && result.played.error == kHostOk) return Halted() ? 0 : done;
  if (Note(result, On(Request::kRead, stream.handle))) return 0;
  return result.error == kHostOk ? done : 0;
}

// Seeks a shared handle to `offset` from the file's start; false when that failed.
bool SeekShared(HostHandle handle, std::int64_t offset) {
  std::int64_t position = 0;
  request_log::Result result = request_log::Seek(handle, offset, HostOrigin::kStart, &position);
  if (Note(result, On(Request::kSeek, handle))) return false;
  return result.error == kHostOk && result.played.error == kHostOk && !Halted();
}

// A handle two readers share (OpenTextAhead) is where the reader that read last left
// it: the other seeks it to where it is itself before it reads, so that a run of reads
// by one reader costs one seek at its start, not two a block.
std::uint32_t ReadSourceBlock(TextStream& stream, unsigned char* bytes, std::uint32_t size) {
  // The bytes read ahead (ReadLeadFirst) come first, without a request and without
  // moving the handle, which is already behind them; then the handle, unless it had
  // ended behind them.
  if (stream.lead != nullptr) {
    if (Halted()) return 0;
    std::uint32_t left = stream.lead_count - stream.lead_position;
    if (left > 0) {
      std::uint32_t take = left < size ? left : size;
      std::memcpy(bytes, stream.lead + stream.lead_position, take);
      stream.lead_position += take;
      return take;
    }
    if (stream.lead_ends) return 0;
  }
  TextStream& owner = stream.shares != nullptr ? *stream.shares : stream;
  if (owner.handle_offset != stream.offset) {
    if (!SeekShared(stream.handle, stream.offset)) return 0;
    owner.handle_offset = stream.offset;
  }
  std::uint32_t done = ReadHandleBlock(stream, bytes, size);
  stream.offset += done;
  owner.handle_offset = stream.offset;
  return done;
}

// Fills the buffer of a stream that converts its UTF-8 source with converted bytes:
// until it is nearly full, the source ends, or a fault is met (one fault a fill, so the
// faults not yet taken stay few). After a fault the conversion goes on behind it: a
// byte that broke a sequence is read again as the start of the next. False at the end.
bool FillConverted(TextStream& stream) {
  SourceConversion& source = stream.source;
  stream.position = 0;
  stream.count = 0;
  while (stream.count + 2 <= kTextBufferSize) {
    if (source.raw_position == source.raw_count) {
      if (stream.count > 0 || source.raw_ended) break;
      source.raw_position = 0;
      source.raw_count = ReadSourceBlock(stream, source.raw, kTextBufferSize);
      if (source.raw_count > 0) continue;
      source.raw_ended = true;
      stream.count += FinishSourceBytes(source, stream.buffer + stream.count);
      break;
    }
    bool faulted = false;
    stream.count += DecodeSourceBytes(source, stream.buffer + stream.count,
                                      kTextBufferSize - stream.count, &faulted);
    if (faulted) break;
  }
  return stream.count > 0;
}

// The first fill of a stream whose source a byte-order mark decides: the first block
// (or the first three bytes, where they come in pieces) is looked at, and the stream
// converts from there on when it starts with EF BB BF, else takes the bytes as they are.
bool FillDeciding(TextStream& stream) {
  SourceConversion& source = stream.source;
  static const unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};
  for (;;) {
    std::uint32_t n = source.raw_count;
    bool prefix = true;
    for (std::uint32_t i = 0; i < n && i < 3; ++i) prefix = prefix && source.raw[i] == kBom[i];
    if (!prefix || n >= 3 || source.raw_ended) break;
    std::uint32_t got = ReadSourceBlock(stream, source.raw + n, kTextBufferSize - n);
    if (got == 0) source.raw_ended = true;
    source.raw_count += got;
  }
  source.raw_position = 0;
  if (source.raw_count >= 3 && source.raw[0] == kBom[0] && source.raw[1] == kBom[1] &&
      source.raw[2] == kBom[2]) {
    source.bytes = SourceBytes::kUtf8;
    source.utf8 = true;
    return FillConverted(stream);
  }
  source.bytes = SourceBytes::kAsIs;
  std::memcpy(stream.buffer, source.raw, source.raw_count);
  stream.position = 0;
  stream.count = source.raw_count;
  source.raw_count = 0;
  return stream.count > 0;
}

// Refills the empty buffer of a reading stream; false at the end of the input.
bool Fill(TextStream& stream) {
  bool filled = false;
  switch (stream.source.bytes) {
    case SourceBytes::kAsIs:
      stream.position = 0;
      stream.count = ReadSourceBlock(stream, stream.buffer, kTextBufferSize);
      filled = stream.count > 0;
      break;
    case SourceBytes::kUtf8:
      filled = FillConverted(stream);
      break;
    case SourceBytes::kBomDecides:
      filled = FillDeciding(stream);
      break;
  }
  if (!filled) {
    stream.position = 0;
    stream.count = 0;
    stream.ended = true;
  }
  return filled;
}

// Peek at an empty buffer: refills it, apart so that Peek itself stays small.
[[gnu::noinline]] int PeekRefilling(TextStream& stream) {
  if (stream.ended || Halted()) return kEndOfStream;
  if (!Fill(stream)) return kEndOfStream;
  unsigned char byte = stream.buffer[stream.position];
  return byte == kEndMarker ? kEndOfStream : byte;
}

// The next byte of a reading stream without moving past it, or kEndOfStream at
// 0x1A, at the end of the input, after a failed read or under a halt.
int Peek(TextStream& stream) {
  if (stream.position == stream.count) return PeekRefilling(stream);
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
  stream.conversion = HostTerminal::kNone;
  stream.on_terminal = false;
  ClearFieldEnds(stream, 0);
  stream.source = SourceConversion{};
  stream.offset = 0;
  stream.handle_offset = 0;
  stream.shares = nullptr;
  stream.lead = nullptr;
  stream.lead_count = 0;
  stream.lead_position = 0;
  stream.lead_ends = false;
}

void OpenText(TextStream& stream, std::string_view name, HostHold hold) {
  if (Halted()) return;
  if (stream.state != StreamState::kClosed) CloseText(stream);
  EmptyAwaitingOutputs();
  if (Pending()) return;
  HostHandle handle = kNoHandle;
  int entry = TakeName(name);
  request_log::Result result =
      request_log::Open(HostName(name).bytes, HostAccess::kRead, hold, &handle);
  if (Note(result, OnNamed(Request::kOpen, entry))) return;
  if (result.error == kHostOk) {
    BindName(entry, handle);
    Reset(stream, handle, StreamState::kReading, false, false);
    request_log::AdoptForReading(handle);
  }
}

// How a standard stream open for writing converts on delivery, by the setting
// (common/encoding_setting.h): unset, a terminal that shows Unicode gets its own
// encoding and every other handle the locale's (HostLocaleIsUtf8: UTF-8, else the
// Shift-JIS bytes, as in the C locale); UTF-8, a terminal as unset and
// every other handle UTF-8; Shift_JIS, the bytes everywhere. A standard output converted
// to UTF-8 is not logged as a file is (common/request_log.h): the bytes it holds at a
// failed write to another file could not be put back from converted ones.
void ChooseConversion(TextStream& stream) {
  HostTerminal terminal = HostTerminalOf(stream.handle);
  switch (CurrentEncodingSetting()) {
    case EncodingSetting::kShiftJis:
      return;
    case EncodingSetting::kUtf8:
      stream.conversion = terminal == HostTerminal::kNone ? HostTerminal::kUtf8 : terminal;
      stream.on_terminal = terminal != HostTerminal::kNone;
      return;
    case EncodingSetting::kUnset:
    case EncodingSetting::kInvalid:  // refused by the prologue, in the locale's encoding
      stream.conversion =
          terminal == HostTerminal::kNone && HostLocaleIsUtf8() ? HostTerminal::kUtf8 : terminal;
      stream.on_terminal = terminal != HostTerminal::kNone;
      return;
  }
}

void PutText(TextStream& stream, std::string_view text, int width, bool host) {
  if (!ReadyForWriting(stream)) return;
  if (static_cast<long>(text.size()) < width) {
    PutBytes(stream, nullptr, static_cast<std::size_t>(width) - text.size(), host);
  }
  PutBytes(stream, reinterpret_cast<const unsigned char*>(text.data()), text.size(), host);
}

}  // namespace

void DeliverUtf8(TextStream& stream) {
  HostTerminal terminal = HostTerminalOf(stream.handle);
  stream.conversion = terminal == HostTerminal::kNone ? HostTerminal::kUtf8 : terminal;
  stream.on_terminal = terminal != HostTerminal::kNone;
  // A standard output that converts is not logged as a file is (see ChooseConversion).
  request_log::DisownForWriting(stream.handle);
}

void OpenStandardText(TextStream& stream, int number, bool for_writing, Delivery delivery) {
  if (Halted()) return;
  if (stream.state != StreamState::kClosed) CloseText(stream);
  HostHandle handle = HostStandardHandle(number);
  bool immediate = delivery == Delivery::kImmediate || HostIsCharacterDevice(handle);
  Reset(stream, handle, for_writing ? StreamState::kWriting : StreamState::kReading, true,
        immediate);
  if (for_writing) ChooseConversion(stream);
  if (for_writing && number == 1 && !immediate && stream.conversion == HostTerminal::kNone) {
    request_log::AdoptForWriting(handle, true);
  }
}

void OpenTextForReading(TextStream& stream, std::string_view name) {
  OpenText(stream, name, HostHold::kNone);
}

void OpenTextForListing(TextStream& stream, std::string_view name) {
  OpenText(stream, name, HostHold::kShared);
}

void CreateText(TextStream& stream, std::string_view name, bool fresh) {
  if (Halted()) return;
  if (stream.state != StreamState::kClosed) CloseText(stream);
  if (Pending()) return;
  HostHandle handle = kNoHandle;
  int entry = TakeName(name);
  HostName host_name(name);
  bool created = false;
  request_log::Result result = request_log::Create(
      host_name.bytes, fresh ? HostCreation::kNew : HostCreation::kEither, &handle, &created);
  if (Note(result, OnNamed(Request::kCreate, entry))) return;
  if (result.error == kHostOk) {
    BindName(entry, handle);
    Reset(stream, handle, StreamState::kWriting, false, HostIsCharacterDevice(handle));
    AwaitEmptying(handle, created ? host_name.bytes : nullptr);
  }
}

namespace {

// The view of a line that lies whole at the stream's position, the stream moved past
// it, and its facts where `facts` is given; false, nothing moved, when it does not.
bool TakeWholeLine(TextStream& stream, LineFacts* facts, std::string_view* line) {
  const unsigned char* at = stream.buffer + stream.position;
  WholeLine whole;
  if (!FindWholeLine(at, stream.count - stream.position, whole)) return false;
  stream.position += static_cast<std::uint32_t>(whole.taken);
  if (facts != nullptr) {
    *facts = LineFacts{};
    facts->length = static_cast<std::int64_t>(whole.length);
    facts->at_end_marker = whole.at_end_marker;
  }
  *line = std::string_view(reinterpret_cast<const char*>(at), whole.length);
  return true;
}

// ReadLine where the stream is not `ready` for reading, its block is empty, or the line
// does not lie whole in the block from the stream's position.
[[gnu::noinline]] std::string_view ReadLineOnward(TextStream& stream, ShortText& spill,
                                                  LineFacts* facts, bool ready) {
  LineReader reader;
  StartLine(reader, spill);
  // The buffer is refilled only while the line wants more bytes, as Peek refills it;
  // a line wants bytes from its start.
  bool refilled =
      ready && stream.position == stream.count && !stream.ended && !Halted() && Fill(stream);
  if (ready && stream.position < stream.count) {
    std::string_view line;
    if (refilled && TakeWholeLine(stream, facts, &line)) return line;
    // The line runs on past the block, or its CR is the block's last byte: every byte
    // left here is the line's (a block is shorter than a line is kept), and the reader
    // stands as TakeLine would leave it behind them.
    static_assert(kTextBufferSize <= ShortText::kCapacity);
    const unsigned char* at = stream.buffer + stream.position;
    std::uint32_t left = stream.count - stream.position;
    reader.after_cr = at[left - 1] == kCR;
    std::uint32_t kept = reader.after_cr ? left - 1 : left;
    spill.Assign(std::string_view(reinterpret_cast<const char*>(at), kept));
    reader.facts.length = kept;
    stream.position = stream.count;
    // Mostly the rest lies whole at the front of the next block.
    WholeLine whole;
    if (!reader.after_cr && !stream.ended && !Halted() && Fill(stream)) {
      const unsigned char* next = stream.buffer + stream.position;
      if (FindWholeLine(next, stream.count - stream.position, whole) &&
          whole.length <= ShortText::kCapacity - kept) {
        spill.Append(std::string_view(reinterpret_cast<const char*>(next), whole.length));
        reader.facts.length += static_cast<std::int64_t>(whole.length);
        reader.facts.at_end_marker = whole.at_end_marker;
        stream.position += static_cast<std::uint32_t>(whole.taken);
        reader.done = true;
      }
    }
    while (!reader.done) {
      if (stream.position == stream.count && (stream.ended || Halted() || !Fill(stream))) {
        break;
      }
      stream.position += static_cast<std::uint32_t>(
          TakeLine(reader, spill, stream.buffer + stream.position, stream.count - stream.position));
    }
  }
  FinishLine(reader);
  if (facts != nullptr) *facts = reader.facts;
  return spill.view();
}

// A line read as ReadTextLine reads it, with its facts where `facts` is given: a view
// into the block where the line lies whole in it with its line end, else gathered in
// `spill` (emptied first), which the view is then of. The first case is kept short.
std::string_view ReadLine(TextStream& stream, ShortText& spill, LineFacts* facts) {
  bool ready = ReadyForReading(stream);
  std::string_view line;
  if (ready && stream.position < stream.count && TakeWholeLine(stream, facts, &line)) {
    return line;
  }
  return ReadLineOnward(stream, spill, facts, ready);
}

}  // namespace

void ReadTextLine(TextStream& stream, ShortText& line) {
  std::string_view text = ReadLine(stream, line, nullptr);
  if (text.data() != line.view().data()) line.Assign(text);
}

void ReadTextLine(TextStream& stream, ShortText& line, LineFacts& facts) {
  std::string_view text = ReadLine(stream, line, &facts);
  if (text.data() != line.view().data()) line.Assign(text);
}

std::string_view ReadTextLineInPlace(TextStream& stream, ShortText& spill) {
  return ReadLine(stream, spill, nullptr);
}

std::string_view ReadTextLineInPlace(TextStream& stream, ShortText& spill, LineFacts& facts) {
  return ReadLine(stream, spill, &facts);
}

std::int64_t CountBytesFromEndMarker(TextStream& stream) {
  if (!ReadyForReading(stream) || Peek(stream) != kEndOfStream || stream.position == stream.count) {
    return 0;
  }
  // Behind the marker the bytes are counted as the stream takes them (a UTF-8 source
  // converted, so that its count is the one of the same text in Shift-JIS), never as text.
  std::int64_t count = stream.count - stream.position;
  stream.position = stream.count;
  while (!stream.ended && !Pending()) {
    if (stream.source.bytes == SourceBytes::kAsIs) {
      std::uint32_t done = ReadSourceBlock(stream, stream.buffer, kTextBufferSize);
      if (Halted()) return 0;
      if (done == 0) break;
      count += done;
    } else {
      if (!Fill(stream)) break;
      count += stream.count;
    }
  }
  // The buffer stays empty and the stream ended, so every later read sees the end.
  stream.position = 0;
  stream.count = 0;
  stream.ended = true;
  return count;
}

void SetSourceBytes(TextStream& stream, SourceBytes bytes) {
  stream.source = SourceConversion{};
  stream.source.bytes = bytes;
  stream.source.utf8 = bytes == SourceBytes::kUtf8;
}

void NoteLookAlikes(TextStream& stream) {
  stream.source.state.note_look_alikes = true;
}

bool ReadsUtf8(const TextStream& stream) {
  return stream.source.utf8;
}

bool TakeSourceFault(TextStream& stream, std::int64_t up_to_line, SourceFault* fault) {
  return TakeSourceFault(stream.source, up_to_line, fault);
}

std::uint32_t ReadBlock(TextStream& stream) {
  if (!ReadyForReading(stream) || stream.ended) return 0;
  stream.position = 0;
  stream.count = ReadSourceBlock(stream, stream.buffer, kTextBufferSize);
  if (stream.count == 0) stream.ended = true;
  return stream.count;
}

std::uint32_t ReadBlockInto(TextStream& stream, unsigned char* bytes, std::uint32_t size) {
  if (!ReadyForReading(stream) || stream.ended) return 0;
  std::uint32_t count = ReadSourceBlock(stream, bytes, size);
  if (count == 0) stream.ended = true;
  return count;
}

void ReadLeadFirst(TextStream& stream, const unsigned char* bytes, std::uint32_t count,
                   bool ends) {
  if (Pending() || stream.state != StreamState::kReading) return;
  stream.lead = bytes;
  stream.lead_count = count;
  stream.lead_position = 0;
  stream.lead_ends = ends;
  stream.ended = false;
}

bool IsDiskFile(TextStream& stream) {
  if (Pending() || stream.state == StreamState::kClosed) return false;
  HostKind kind = HostKind::kOther;
  HostError error = HostKindOf(stream.handle, &kind);
  if (Note(error, On(Request::kTest, stream.handle))) return false;
  return error == kHostOk && kind == HostKind::kDisk;
}

void RewindText(TextStream& stream, SourceBytes bytes) {
  if (Halted()) return;
  EmptyAwaitingOutputs();
  if (Pending()) return;
  if (stream.state != StreamState::kReading) {
    Fail(kErrorNotOpenForInput, On(Request::kSeek, stream.handle));
    return;
  }
  bool disk = IsDiskFile(stream);
  if (Pending()) return;
  if (disk) {
    std::int64_t position = 0;
    request_log::Result result = request_log::Seek(stream.handle, 0, HostOrigin::kStart, &position);
    if (Note(result, On(Request::kSeek, stream.handle))) return;
    if (result.error != kHostOk || result.played.error != kHostOk) return;
  }
  if (disk) stream.offset = stream.handle_offset = 0;
  stream.position = 0;
  stream.count = 0;
  stream.ended = false;
  SetSourceBytes(stream, bytes);
}

void OpenTextAhead(TextStream& ahead, TextStream& source, SourceBytes bytes) {
  if (Halted()) return;
  if (ahead.state != StreamState::kClosed) CloseText(ahead);
  if (Pending()) return;
  if (source.state != StreamState::kReading || source.standard) {
    Fail(kErrorNotOpenForInput, On(Request::kRead, source.handle));
    return;
  }
  Reset(ahead, source.handle, StreamState::kReading, false, false);
  ahead.shares = &source;
  SetSourceBytes(ahead, bytes);
}

bool AtEndOfText(TextStream& stream) {
  if (!ReadyForReading(stream)) return true;
  return Peek(stream) == kEndOfStream;
}

std::int64_t SkipTextLines(TextStream& stream, std::int64_t most) {
  if (most <= 0 || !ReadyForReading(stream)) return 0;
  std::int64_t passed = 0;
  while (passed < most && stream.position < stream.count &&
         stream.buffer[stream.position] != kEndMarker) {
    bool refilled = false;
    for (;;) {
      // The line's end: its first CR, LF or 0x1A (all of them below 0x1B).
      const unsigned char* end = stream.buffer + stream.count;
      const unsigned char* at = stream.buffer + stream.position;
      for (;;) {
        at = FindByteBelow(at, end, kEndMarker + 1);
        if (at == end || *at == kCR || *at == kLF || *at == kEndMarker) break;
        ++at;
      }
      stream.position = static_cast<std::uint32_t>(at - stream.buffer);
      if (at == end) {
        // The line runs on past the buffer, or ends with the input.
        if (stream.ended || Halted() || !Fill(stream)) break;
        refilled = true;
        continue;
      }
      if (*at == kEndMarker) break;  // it ends the text, unread
      ++stream.position;
      if (*at == kLF) break;
      // A CR, and an LF behind it goes with it, maybe in the next buffer.
      if (stream.position < stream.count) {
        if (stream.buffer[stream.position] == kLF) ++stream.position;
        break;
      }
      if (stream.ended || Halted() || !Fill(stream)) break;
      refilled = true;
      if (stream.buffer[stream.position] == kLF) ++stream.position;
      break;
    }
    ++passed;
    if (refilled) break;
  }
  return passed;
}

void WriteText(TextStream& stream, std::string_view text, int width) {
  PutText(stream, text, width, false);
}

bool ShowsAnyCharacter(const TextStream& stream) {
  return stream.conversion != HostTerminal::kNone && HostTextIsUtf8();
}

void WriteHostText(TextStream& stream, std::string_view text, int width) {
  PutText(stream, text, width, true);
}

void WriteField(TextStream& stream, std::string_view text) {
  if (!ReadyForWriting(stream) || text.empty()) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  PutBytes(stream, bytes, text.size() - 1, false);
  // The mark goes in before the byte, which may fill the buffer and deliver it.
  if (!Pending() && stream.conversion != HostTerminal::kNone) {
    MarkFieldEnd(stream.field_ends, stream.count, true);
  }
  PutByte(stream, bytes[text.size() - 1]);
}

void WriteChar(TextStream& stream, unsigned char byte, int width) {
  if (!ReadyForWriting(stream)) return;
  for (int i = 1; i < width; ++i) PutByte(stream, ' ');
  PutByte(stream, byte);
}

void WriteLine(TextStream& stream, const char* bytes, std::size_t n,
               std::span<const std::size_t> field_ends) {
  if (!ReadyForWriting(stream)) return;
  const auto* line = reinterpret_cast<const unsigned char*>(bytes);
  bool converts = stream.conversion != HostTerminal::kNone;
  if (!converts && n + 2 < kTextBufferSize - stream.count) {
    // The whole line and its line end fit the buffer: no delivery falls inside it.
    CopyBytes(stream.buffer + stream.count, line, n);
    stream.buffer[stream.count + n] = kCR;
    stream.buffer[stream.count + n + 1] = kLF;
    stream.count += static_cast<std::uint32_t>(n + 2);
  } else if (!converts) {
    PutPlain(stream, line, n);
    static constexpr unsigned char kLineEnd[2] = {kCR, kLF};
    PutPlain(stream, kLineEnd, 2);
  } else {
    std::size_t from = 0;
    // Only a stream that converts reads the field ends: each field as WriteField puts it.
    for (std::size_t end : converts ? field_ends : std::span<const std::size_t>()) {
      PutBytes(stream, line + from, end - 1 - from, false);
      if (!Pending()) MarkFieldEnd(stream.field_ends, stream.count, true);
      PutByte(stream, line[end - 1]);
      from = end;
    }
    PutBytes(stream, line + from, n - from, false);
    static constexpr unsigned char kLineEnd[2] = {kCR, kLF};
    PutBytes(stream, kLineEnd, 2, false);
  }
  // FinishWrite: the stream was writable above, so only a failure since then stops it.
  if (stream.immediate && !Pending()) Deliver(stream);
}

void WriteLineEnd(TextStream& stream) {
  if (!ReadyForWriting(stream)) return;
  PutByte(stream, kCR);
  PutByte(stream, kLF);
  FinishWrite(stream);
}

void FinishWrite(TextStream& stream) {
  if (!ReadyForWriting(stream)) return;
  if (stream.immediate) Deliver(stream);
}

void CloseText(TextStream& stream) {
  if (Halted()) return;
  if (stream.state == StreamState::kClosed) {
    Fail(kErrorFileNotOpen, On(Request::kClose, stream.handle));
    return;
  }
  if (stream.shares != nullptr) {
    // A reader ahead: the handle is its owner's, closed with it.
    Reset(stream, kNoHandle, StreamState::kClosed, false, false);
    return;
  }
  if (!stream.standard) EmptyAwaitingOutputs();
  if (stream.state == StreamState::kWriting && !Pending()) Deliver(stream);
  if (Halted()) return;
  if (!stream.standard) {
    ForgetAwaiting(stream.handle);
    FailedRequest close = On(Request::kClose, stream.handle);
    ForgetName(stream.handle);
    if (Note(request_log::Close(stream.handle), close)) return;
  } else if (stream.state == StreamState::kWriting) {
    // A standard stream has delivered everything once closed.
    if (Note(request_log::Play())) return;
  }
  Reset(stream, kNoHandle, StreamState::kClosed, false, false);
}
