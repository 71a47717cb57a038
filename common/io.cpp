#include "common/io.h"

#include <cstring>

#include "common/request_log.h"
#include "common/terminal.h"

namespace {

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kEndMarker = 0x1A;
constexpr int kEndOfStream = -1;

std::uint16_t gIoStatus = 0;
bool gEnding = false;
// A keyboard break met while the end sequence delivered: the output was cut.
bool gBrokenWhileEnding = false;

// Outputs opened (and held) by CreateText or CreateRecordFile and not yet emptied:
// they keep their old bytes until every output of the run is open, so a run that
// cannot open one of them leaves all of them as they were.
constexpr int kMostAwaiting = 8;
HostHandle gAwaiting[kMostAwaiting];
int gAwaitingCount = 0;

[[noreturn]] void EndSequence(int code, bool report, std::uint16_t error, CheckSite site);

// Takes the outcome of one host call: a keyboard break ends the tool at once, a
// failure becomes the pending status.
void Note(HostError error) {
  if (error == kHostBreak) {
    if (!gEnding) EndSequence(255, false, 0, {});
    gBrokenWhileEnding = true;
    return;
  }
  if (error == kHostReaderGone) HostEndForReaderGone();
  if (error != kHostOk && gIoStatus == 0) gIoStatus = error;
}

void Fail(std::uint16_t error) {
  if (gIoStatus == 0) gIoStatus = error;
}

// A name as the host wants it: NUL-terminated, whole up to kPathCapacity bytes.
struct HostName {
  explicit HostName(std::string_view name) {
    std::size_t n = name.size() < kPathCapacity ? name.size() : kPathCapacity;
    std::memcpy(bytes, name.data(), n);
    bytes[n] = '\0';
  }
  char bytes[kPathCapacity + 1];
};

// Empties the outputs that wait for it, in the order they were opened. Nothing is
// emptied while a failure is pending; a failure stops the emptying there, and the
// outputs not yet emptied keep their bytes and keep waiting.
void EmptyAwaitingOutputs() {
  int done = 0;
  while (done < gAwaitingCount && gIoStatus == 0) {
    Note(request_log::Direct());
    HostError error = HostTruncate(gAwaiting[done]);
    Note(error);
    if (error != kHostOk) break;
    // Empty now, the output's writes may go through the log.
    if (!HostIsCharacterDevice(gAwaiting[done])) {
      request_log::AdoptForWriting(gAwaiting[done], false);
    }
    ++done;
  }
  for (int i = done; i < gAwaitingCount; ++i) gAwaiting[i - done] = gAwaiting[i];
  gAwaitingCount -= done;
}

// An output closed before it was emptied no longer waits (its handle is gone).
void ForgetAwaiting(HostHandle handle) {
  int kept = 0;
  for (int i = 0; i < gAwaitingCount; ++i) {
    if (gAwaiting[i] != handle) gAwaiting[kept++] = gAwaiting[i];
  }
  gAwaitingCount = kept;
}

// Opening an output postpones its emptying to the first operation that is not the
// opening of another output.
void AwaitEmptying(HostHandle handle) {
  if (gAwaitingCount == kMostAwaiting) EmptyAwaitingOutputs();
  // Still full only when emptying failed; that failure is pending and stops the run.
  if (gAwaitingCount == kMostAwaiting) return;
  gAwaiting[gAwaitingCount++] = handle;
}

// Hands the buffered bytes of a writing stream to the host; the buffer is empty
// afterwards whatever the outcome (on a terminal, `buffer_full` may keep the first
// half of a split character for the next delivery).
// A stream whose delivery failed once never delivers again: the bytes behind a lost
// block would not follow what the host has.
void Deliver(TextStream& stream, bool buffer_full = false) {
  if (stream.terminal != HostTerminal::kNone && !stream.failed) {
    // A terminal write goes to the host on its own, behind everything logged before it.
    Note(request_log::Direct());
    if (gIoStatus != 0) {
      stream.count = 0;
      return;
    }
    HostError error = DeliverToTerminal(stream, buffer_full);
    if (error != kHostOk && error != kHostBreak) stream.failed = true;
    return Note(error);
  }
  std::uint32_t count = stream.count;
  stream.count = 0;
  if (count == 0 || stream.failed) return;
  std::uint32_t done = 0;
  HostError error = request_log::Write(stream.handle, stream.buffer, count, &done);
  if (error == kHostOk && done < count && !HostIsCharacterDevice(stream.handle)) error = 101;
  if (error != kHostOk && error != kHostBreak) stream.failed = true;
  Note(error);
}

// While a failure is pending no byte is taken, not even the rest of one WriteText.
void PutByte(TextStream& stream, unsigned char byte, bool host = false) {
  if (gIoStatus != 0) return;
  MarkOrigin(stream.host_bits, stream.count, host);
  stream.buffer[stream.count++] = byte;
  if (stream.count == kTextBufferSize) Deliver(stream, true);
}

// Puts `n` bytes of `bytes` (blanks when it is null), of the host's encoding when `host`,
// as PutByte does one by one: each full block is delivered, and once a failure is
// pending the rest is dropped.
void PutBytes(TextStream& stream, const unsigned char* bytes, std::size_t n, bool host) {
  while (n > 0 && gIoStatus == 0) {
    std::size_t room = kTextBufferSize - stream.count;
    std::size_t take = n < room ? n : room;
    for (std::size_t i = 0; i < take; ++i) {
      MarkOrigin(stream.host_bits, stream.count + static_cast<std::uint32_t>(i), host);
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
  if (!stream.standard) EmptyAwaitingOutputs();
  if (gIoStatus != 0) return false;
  if (stream.state != StreamState::kWriting) {
    Fail(105);
    return false;
  }
  return true;
}

// True when `stream` may be read now; sets 104 for a stream not open for reading.
bool Readable(TextStream& stream) {
  if (!stream.standard) EmptyAwaitingOutputs();
  if (gIoStatus != 0) return false;
  if (stream.state != StreamState::kReading) {
    Fail(104);
    return false;
  }
  return true;
}

// The next byte of a reading stream without moving past it, or kEndOfStream at
// 0x1A, at the end of the input or after a failed read.
int Peek(TextStream& stream) {
  if (stream.position == stream.count) {
    if (stream.ended) return kEndOfStream;
    std::uint32_t done = 0;
    HostError error = request_log::Read(stream.handle, stream.buffer, kTextBufferSize, &done);
    Note(error);
    stream.position = 0;
    stream.count = error == kHostOk ? done : 0;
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

void WriteReport(std::uint16_t error, CheckSite site) {
  static const char kHex[] = "0123456789ABCDEF";
  char line[33];
  std::memcpy(line, "Runtime error ", 14);
  unsigned number = error & 0xFF;
  line[14] = static_cast<char>('0' + number / 100);
  line[15] = static_cast<char>('0' + number / 10 % 10);
  line[16] = static_cast<char>('0' + number % 10);
  std::memcpy(line + 17, " at ", 4);
  for (int i = 0; i < 4; ++i) line[21 + i] = kHex[(site.unit >> (12 - 4 * i)) & 0xF];
  line[25] = ':';
  for (int i = 0; i < 4; ++i) line[26 + i] = kHex[(site.site >> (12 - 4 * i)) & 0xF];
  line[30] = '.';
  line[31] = '\r';
  line[32] = '\n';
  std::uint32_t done = 0;
  request_log::Direct();
  HostWrite(HostStandardHandle(1), line, sizeof line, &done);
}

// Where the end sequence checks the last delivery of standard output, and the emptying
// of outputs a complete run opened and never used.
constexpr CheckSite kSiteFinalDelivery = {1, 5};
constexpr CheckSite kSiteFinalEmptying = {1, 9};

[[noreturn]] void EndSequence(int code, bool report, std::uint16_t error, CheckSite site) {
  // What the log still holds goes out first; a request in it that failed ends the run
  // where the model ended it, before this end.
  Note(request_log::Play());
  gEnding = true;
  // A complete run empties what it opened even where it wrote nothing (and a failure
  // there is no success); any other end leaves outputs it never reached as they were.
  if (code == 0 && !report) {
    EmptyAwaitingOutputs();
    if (gIoStatus != 0) {
      report = true;
      error = gIoStatus;
      site = kSiteFinalEmptying;
      code = error & 0xFF;
    }
  }
  gAwaitingCount = 0;
  gIoStatus = 0;
  CloseText(gStandardInput);
  gIoStatus = 0;
  // A tool may have closed standard output itself to check its last delivery.
  if (gStandardOutput.state != StreamState::kClosed) CloseText(gStandardOutput);
  // A break while the rest of standard output was delivered cut it: no success.
  if (gBrokenWhileEnding && !report) code = 255;
  // A run that went to its end (exit code 0, or a tool's own code for a complete run
  // with findings) whose last output did not arrive (a full disk) is no success: it
  // ends as a run-time error instead. A refusal (1) and a break (255) keep their codes.
  if (code != 1 && code != 255 && !report && gIoStatus != 0) {
    report = true;
    error = gIoStatus;
    site = kSiteFinalDelivery;
    code = error & 0xFF;
  }
  gIoStatus = 0;
  if (report) WriteReport(error, site);
  HostExit(code);
}

}  // namespace

TextStream gStandardInput;
TextStream gStandardOutput;
TextStream gErrorChannel;

// ---- The I/O status --------------------------------------------------------------

void CheckIo(CheckSite site) {
  request_log::Checked(site.unit, site.site);
  if (gIoStatus != 0) RuntimeErrorStop(gIoStatus, site);
}

std::uint16_t TakeIoStatus() {
  std::uint16_t status = gIoStatus;
  gIoStatus = 0;
  return status;
}

// ---- Ending the process ----------------------------------------------------------

void StartTool(int argc, char** argv) {
  request_log::Reset();
  HostStart(argc, argv);
  gIoStatus = 0;
  gEnding = false;
  gBrokenWhileEnding = false;
  gAwaitingCount = 0;
  OpenStandardText(gStandardInput, 0, false, Delivery::kByDevice);
  OpenStandardText(gStandardOutput, 1, true, Delivery::kByDevice);
}

void StopProcess(int code) {
  EndSequence(code, false, 0, {});
}

void RuntimeErrorStop(std::uint16_t error, CheckSite site) {
  EndSequence(error & 0xFF, true, error, site);
}

// ---- Command-line arguments ------------------------------------------------------

namespace {

bool IsArgument(const char* text) {
  for (; *text != '\0'; ++text) {
    if (static_cast<unsigned char>(*text) > 0x20) return true;
  }
  return false;
}

}  // namespace

std::uint16_t ArgumentCount() {
  std::uint16_t count = 0;
  for (int i = 1; i <= HostArgumentCount(); ++i) {
    if (IsArgument(HostArgument(i)) && count < 0xFFFF) ++count;
  }
  return count;
}

PathText Argument(int i) {
  int seen = 0;
  for (int k = 1; k <= HostArgumentCount(); ++k) {
    if (IsArgument(HostArgument(k)) && ++seen == i) return PathText(HostArgument(k));
  }
  return PathText();
}

// ---- Files by name ---------------------------------------------------------------

namespace {
// Where the layer stops a run whose identity test could not be answered.
constexpr CheckSite kSiteSameFile = {1, 8};
}  // namespace

bool SameFile(std::string_view first, std::string_view second) {
  bool same = false;
  Note(request_log::Direct());
  HostError error = HostSameFile(HostName(first).bytes, HostName(second).bytes, &same);
  if (error == kHostBreak) Note(error);
  if (error != kHostOk) RuntimeErrorStop(error, kSiteSameFile);
  return same;
}

std::uint16_t ProbeFile(std::string_view name) {
  if (gIoStatus != 0) return gIoStatus;
  Note(request_log::Direct());
  HostError error = HostProbe(HostName(name).bytes);
  if (error == kHostBreak) Note(error);
  return error;
}

// ---- Text streams ----------------------------------------------------------------

void OpenStandardText(TextStream& stream, int number, bool for_writing, Delivery delivery) {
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

namespace {

void OpenText(TextStream& stream, std::string_view name, HostHold hold) {
  if (stream.state != StreamState::kClosed) CloseText(stream);
  EmptyAwaitingOutputs();
  if (gIoStatus != 0) return;
  HostHandle handle = kNoHandle;
  Note(request_log::Direct());
  HostError error = HostOpen(HostName(name).bytes, HostAccess::kRead, hold, &handle);
  Note(error);
  if (error == kHostOk) {
    Reset(stream, handle, StreamState::kReading, false, false);
    request_log::AdoptForReading(handle);
  }
}

}  // namespace

void OpenTextForReading(TextStream& stream, std::string_view name) {
  OpenText(stream, name, HostHold::kNone);
}

void OpenTextForListing(TextStream& stream, std::string_view name) {
  OpenText(stream, name, HostHold::kShared);
}

void CreateText(TextStream& stream, std::string_view name) {
  if (stream.state != StreamState::kClosed) CloseText(stream);
  if (gIoStatus != 0) return;
  HostHandle handle = kNoHandle;
  Note(request_log::Direct());
  HostError error = HostCreate(HostName(name).bytes, &handle);
  Note(error);
  if (error == kHostOk) {
    Reset(stream, handle, StreamState::kWriting, false, HostIsCharacterDevice(handle));
    AwaitEmptying(handle);
  }
}

void ReadTextLine(TextStream& stream, ShortText& line) {
  LineFacts unused;
  ReadTextLine(stream, line, unused);
}

void ReadTextLine(TextStream& stream, ShortText& line, LineFacts& facts) {
  line.Clear();
  facts = LineFacts{};
  if (!Readable(stream)) return;
  // The line's bytes, a run of the buffer at a time, up to a line end or 0x1A.
  while (!line.full() && Peek(stream) != kEndOfStream) {
    const unsigned char* at = stream.buffer + stream.position;
    std::size_t n = stream.count - stream.position;
    std::size_t room = ShortText::kCapacity - line.size();
    if (n > room) n = room;
    std::size_t k = 0;
    while (k < n && at[k] != kCR && at[k] != kLF && at[k] != kEndMarker) ++k;
    line.Append(std::string_view(reinterpret_cast<const char*>(at), k));
    stream.position += static_cast<std::uint32_t>(k);
    if (k < n) break;
  }
  facts.length = static_cast<std::int64_t>(line.size());
  // The rest of the line, up to and including its line end.
  bool line_end = false;
  while (Peek(stream) != kEndOfStream) {
    std::uint32_t p = stream.position;
    while (p < stream.count && stream.buffer[p] != kCR && stream.buffer[p] != kLF &&
           stream.buffer[p] != kEndMarker) {
      ++p;
    }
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
  while (!stream.ended && gIoStatus == 0) {
    std::uint32_t done = 0;
    HostError error = request_log::Read(stream.handle, stream.buffer, kTextBufferSize, &done);
    Note(error);
    if (error != kHostOk || done == 0) break;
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

namespace {

void PutText(TextStream& stream, std::string_view text, int width, bool host) {
  if (!Writable(stream)) return;
  if (static_cast<long>(text.size()) < width) {
    PutBytes(stream, nullptr, static_cast<std::size_t>(width) - text.size(), host);
  }
  PutBytes(stream, reinterpret_cast<const unsigned char*>(text.data()), text.size(), host);
}

}  // namespace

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
  if (stream.state == StreamState::kClosed) {
    Fail(103);
    return;
  }
  if (!stream.standard) EmptyAwaitingOutputs();
  if (stream.state == StreamState::kWriting && gIoStatus == 0) Deliver(stream);
  if (!stream.standard) {
    ForgetAwaiting(stream.handle);
    Note(request_log::Close(stream.handle));
  } else if (stream.state == StreamState::kWriting) {
    Note(request_log::Play());  // a standard stream has delivered everything once closed
  }
  Reset(stream, kNoHandle, StreamState::kClosed, false, false);
}

// ---- Record files ----------------------------------------------------------------

namespace {

void OpenRecords(RecordFile& file, std::string_view name, std::uint16_t record_size, bool create,
                 HostAccess access, HostHold hold) {
  if (file.open) CloseRecordFile(file);
  if (!create) EmptyAwaitingOutputs();
  if (gIoStatus != 0) return;
  HostHandle handle = kNoHandle;
  HostName host_name(name);
  Note(request_log::Direct());
  HostError error = create ? HostCreate(host_name.bytes, &handle)
                           : HostOpen(host_name.bytes, access, hold, &handle);
  Note(error);
  if (error != kHostOk) return;
  if (!create) request_log::AdoptForReading(handle);
  file.handle = handle;
  file.open = true;
  file.record_size = record_size;
  if (create) AwaitEmptying(handle);
}

// True when `file` may be used now: no failure is pending (so the second record of a
// pair is not written when the first failed) and it is open (else 103).
bool Usable(RecordFile& file) {
  EmptyAwaitingOutputs();
  if (gIoStatus != 0) return false;
  if (!file.open) {
    Fail(103);
    return false;
  }
  return true;
}

}  // namespace

void CreateRecordFile(RecordFile& file, std::string_view name, std::uint16_t record_size) {
  OpenRecords(file, name, record_size, true, HostAccess::kReadWrite, HostHold::kExclusive);
}

void OpenRecordFile(RecordFile& file, std::string_view name, std::uint16_t record_size) {
  OpenRecords(file, name, record_size, false, HostAccess::kReadWrite, HostHold::kExclusive);
}

void OpenRecordFileForReading(RecordFile& file, std::string_view name, std::uint16_t record_size) {
  OpenRecords(file, name, record_size, false, HostAccess::kRead, HostHold::kShared);
}

void ReadRecord(RecordFile& file, unsigned char* record) {
  if (!Usable(file)) return;
  std::uint32_t done = 0;
  HostError error = request_log::Read(file.handle, record, file.record_size, &done);
  Note(error);
  if (error == kHostOk && done < file.record_size) Fail(100);
}

void WriteRecord(RecordFile& file, const unsigned char* record) {
  if (!Usable(file)) return;
  std::uint32_t done = 0;
  HostError error = request_log::Write(file.handle, record, file.record_size, &done);
  Note(error);
  if (error == kHostOk && done < file.record_size) Fail(101);
}

std::uint32_t ReadBlock(RecordFile& file, unsigned char* bytes, std::uint32_t size) {
  if (!Usable(file)) return 0;
  std::uint32_t total = 0;
  while (total < size) {
    std::uint32_t done = 0;
    HostError error = request_log::Read(file.handle, bytes + total, size - total, &done);
    Note(error);
    if (error != kHostOk || done == 0) break;
    total += done;
  }
  return total;
}

void SeekRecord(RecordFile& file, std::int64_t n) {
  if (!Usable(file)) return;
  std::int64_t position = 0;
  Note(request_log::Seek(file.handle, n * file.record_size, HostOrigin::kStart, &position));
}

std::int64_t RecordCount(RecordFile& file) {
  if (!Usable(file)) return 0;
  std::int64_t here = 0;
  std::int64_t length = 0;
  std::int64_t back = 0;
  HostError error = request_log::Seek(file.handle, 0, HostOrigin::kCurrent, &here);
  if (error == kHostOk) error = request_log::Seek(file.handle, 0, HostOrigin::kEnd, &length);
  if (error == kHostOk) error = request_log::Seek(file.handle, here, HostOrigin::kStart, &back);
  Note(error);
  if (error != kHostOk || file.record_size == 0) return 0;
  return length / file.record_size;
}

void CloseRecordFile(RecordFile& file) {
  EmptyAwaitingOutputs();
  if (!file.open) {
    Fail(103);
    return;
  }
  ForgetAwaiting(file.handle);
  Note(request_log::Close(file.handle));
  file.handle = kNoHandle;
  file.open = false;
}

// ---- The request log's questions -------------------------------------------------

std::uint32_t request_log::HeldStandardOutput() {
  return gStandardOutput.state == StreamState::kWriting ? gStandardOutput.count : 0;
}

void request_log::OnPlayedFailure(const PlayedFailure& failure) {
  // Standard output is put back to what it held when the model made the request: a
  // failed delivery of its own holds nothing more.
  bool broken = failure.error == kHostBreak;
  if (failure.on_output) {
    gStandardOutput.count = 0;
    gStandardOutput.failed = !broken;
  } else if (gStandardOutput.state == StreamState::kWriting) {
    if (failure.held_bytes != nullptr) {
      std::memcpy(gStandardOutput.buffer, failure.held_bytes, failure.held);
    }
    gStandardOutput.count = failure.held;
  }
  if (broken) {
    Note(kHostBreak);  // the end with 255
    return;
  }
  if (failure.checked) RuntimeErrorStop(failure.error, {failure.unit, failure.site});
  gIoStatus = failure.error;
}
