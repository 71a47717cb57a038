// Streams, record files, arguments, the I/O status and the ways a tool ends.
//
// Every operation on a text stream or record file that fails leaves its error number
// as the pending I/O status; the caller follows it at once with CheckIo (which stops
// the tool with the run-time error report) or TakeIoStatus (which takes the failure
// as a result). A failure is final: while it is pending no byte reaches the host
// through any stream or record file (text reads and writes, record transfers and
// positioning do nothing, not even the rest of the call that failed), and a stream
// whose delivery failed never delivers again, not even in the end sequence.
//
// Outputs. CreateText and CreateRecordFile open an output (creating it where it is
// missing) and hold it exclusively, but leave its old bytes in place; all outputs
// opened so far are emptied together at the first operation on a file that is not
// the opening of another output (or at StopProcess(0)). So a tool that opens all its
// outputs one after the other, before it reads or writes anything, never empties an
// old output when it cannot open every one of them: the run stops and all are as
// they were. A second run that meets an output another run holds stops with 32.
//
// Listings. A tool that only lists a file (never writes it) opens it with
// OpenTextForListing or OpenRecordFileForReading, which hold it shared: no run can
// write it while it is listed, and a file another run is writing is not listed (32).
// A source read with OpenTextForReading is not held.
//
// Error numbers: 2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, 100 disk read error (a short record read), 101 disk write error (disk full),
// 103 file not open, 104 not open for input, 105 not open for output; other numbers
// below 100 come from the host unchanged, 162 is a general failure.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host.h"
#include "common/short_string.h"

// ---- The I/O status --------------------------------------------------------------

// Identifies one CheckIo call in the run-time error report: "UUUU:SSSS", the unit
// (1 the shared routines, 2 routepak, 3 aliaspak, 4 aliaslst, 5 routelst, 6 routechk,
// 7 aliaschk) and a site number
// fixed in that unit's source.
struct CheckSite {
  std::uint16_t unit;
  std::uint16_t site;
};

// Returns when no failure is pending; otherwise performs the run-time error stop
// with the pending number as error number and `site` as its location.
void CheckIo(CheckSite site);
// Returns the pending error number (0 when none) and clears it.
std::uint16_t TakeIoStatus();
// Whether `name` is a file that exists and can be opened for reading: 0 when it is,
// else the host's answer (2 or 3 no such file, 32 held by another run, 5 a directory,
// other numbers: the host could not tell). Sets no status and keeps nothing open.
std::uint16_t ProbeFile(std::string_view name);

// ---- Ending the process ----------------------------------------------------------

// Prepares the process and opens the standard input and output streams. Runs once,
// first thing in main.
void StartTool(int argc, char** argv);
// Ends the process with `code` (0 complete run, 1 refusal, 255 break, or a tool's own
// code for a complete run with findings) through the end sequence: standard output
// delivers what it holds, then the process exits. When that last delivery fails after
// a complete run (any code but 1 and 255), the end is the run-time error stop at
// 0001:0005 instead, so a cut-short output never passes for a finished one; when a keyboard break cuts that
// delivery, the exit code is 255. Outputs opened and not yet emptied are emptied
// first for code 0 and left as they were otherwise.
[[noreturn]] void StopProcess(int code);
// The end sequence with exit code `error` and, written straight to handle 1 behind
// everything standard output delivered, the line
// "Runtime error NNN at UUUU:SSSS." CR LF (31 bytes and the line end).
[[noreturn]] void RuntimeErrorStop(std::uint16_t error, CheckSite site);

// ---- Command-line arguments ------------------------------------------------------

// The arguments the host handed over, without those made only of bytes 0x00..0x20.
std::uint16_t ArgumentCount();
// Argument `i` (from 1), or the empty string when there are fewer than `i`.
PathText Argument(int i);

// ---- Files by name ---------------------------------------------------------------

// True when both names exist and denote one and the same file (also through another
// spelling or a link), or neither exists and creating them would make one file (a
// link to a missing file), so that writing one would destroy the other. Where the host
// cannot tell, the run-time error stop at 0001:0008 ends the run with its number.
bool SameFile(std::string_view first, std::string_view second);

// ---- Text streams ----------------------------------------------------------------

enum class StreamState : std::uint8_t { kClosed, kReading, kWriting };
inline constexpr std::uint32_t kTextBufferSize = 128;

// A byte stream on one host handle through a 128-byte buffer. A stream open for
// writing delivers at every WriteLineEnd and FinishWrite when it is immediate (a
// character device, and always the error channel), else in 128-byte blocks and at
// its close. A standard stream on a terminal that shows Unicode (`terminal`) gets
// its Shift-JIS text converted on delivery (common/terminal.h); `host_bits` tells
// which buffered bytes came from the host and are left as they are.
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
  HostTerminal terminal = HostTerminal::kNone;
  std::uint8_t host_bits[kTextBufferSize / 8] = {};  // bit i: buffer[i] is host text
};

// Standard input (handle 0) and standard output (handle 1), open from StartTool on;
// the error channel (handle 2), opened by OpenErrorChannel.
extern TextStream gStandardInput;
extern TextStream gStandardOutput;
extern TextStream gErrorChannel;

enum class Delivery : std::uint8_t { kByDevice, kImmediate };
// Opens `stream` on inherited handle `number` (0, 1 or 2), for writing or reading.
void OpenStandardText(TextStream& stream, int number, bool for_writing, Delivery delivery);
// Opens an existing file for reading only (a source: not held).
void OpenTextForReading(TextStream& stream, std::string_view name);
// Opens an existing file for reading only and holds it shared while it is open: for
// a tool that lists a file another run may write. 32 when a run is writing it.
void OpenTextForListing(TextStream& stream, std::string_view name);
// Opens the file for writing, creating it where missing, held exclusively (32 when
// another run holds it); an existing file is emptied with the other outputs (see
// Outputs above).
void CreateText(TextStream& stream, std::string_view name);
// Reads one line into `line`: it ends at CR, CR LF or LF; of a longer line the first
// 255 bytes are kept and the rest is skipped with its line end; 0x1A or the end of
// the input ends the last line, and at the end the line is empty, again and again.
void ReadTextLine(TextStream& stream, ShortText& line);
// What ReadTextLine leaves out of a line, for a checker that must say it: the
// compilers read with the same routine and never look at these facts.
struct LineFacts {
  std::int64_t length = 0;     // bytes of the line before its line end, the cut ones too
  ShortString<16> cut_start;   // the first bytes behind the 255 kept ones
  bool at_end_marker = false;  // the line stopped at a 0x1A: the text ends there
};
// ReadTextLine, byte for byte the same line and the same position afterwards, and
// the facts of what it cut off.
void ReadTextLine(TextStream& stream, ShortText& line, LineFacts& facts);
// True when no byte of data is left (before 0x1A or the end of the input).
bool AtEndOfText(TextStream& stream);
// For a stream at its end (AtEndOfText true): the number of bytes from the 0x1A that
// ended the text, that byte included, to the end of the input; 0 when the input ended
// without one. Reads those bytes (and only they were never delivered as text); the
// stream stays at its end.
std::int64_t CountBytesFromEndMarker(TextStream& stream);
// Writes `text` right-aligned in `width` bytes (blanks in front; never cut).
void WriteText(TextStream& stream, std::string_view text, int width = 0);
// Writes `text` as WriteText does, for bytes that came from the host (an argument, a
// path built from one): they are in the host's own encoding, not Shift-JIS, and no
// conversion for the reader (a terminal) may touch them.
void WriteHostText(TextStream& stream, std::string_view text, int width = 0);
// Writes `byte` right-aligned in `width` bytes.
void WriteChar(TextStream& stream, unsigned char byte, int width = 0);
// Writes CR LF and ends the write operation (see FinishWrite).
void WriteLineEnd(TextStream& stream);
// Ends a write operation: an immediate stream delivers what it holds.
void FinishWrite(TextStream& stream);
// Delivers what is buffered and closes the stream (a standard handle stays open).
void CloseText(TextStream& stream);

// ---- Record files ----------------------------------------------------------------

// A file of fixed-size records, unbuffered: every record is one host request.
struct RecordFile {
  HostHandle handle = kNoHandle;
  bool open = false;
  std::uint16_t record_size = 0;
};

// Opens the file at record 0, creating it where missing, held exclusively; an
// existing file is emptied with the other outputs (see Outputs above).
void CreateRecordFile(RecordFile& file, std::string_view name, std::uint16_t record_size);
// Opens an existing file at record 0 for reading and writing, held exclusively.
void OpenRecordFile(RecordFile& file, std::string_view name, std::uint16_t record_size);
// Opens an existing file at record 0 for reading only (a read-only file opens too),
// held shared as a listed file is (see Listings above).
void OpenRecordFileForReading(RecordFile& file, std::string_view name, std::uint16_t record_size);
// Transfer exactly one record of record_size bytes at the current position and move
// on by one record; fewer bytes is error 100 on reading and 101 on writing.
void ReadRecord(RecordFile& file, unsigned char* record);
void WriteRecord(RecordFile& file, const unsigned char* record);
// Reads up to `size` bytes at the current position into `bytes` and moves past them,
// whatever the record size; returns how many arrived: fewer than `size` only at the
// end of the file or on a failure (which is left pending).
std::uint32_t ReadBlock(RecordFile& file, unsigned char* bytes, std::uint32_t size);
// Moves to the start of record `n` (not compared with the length of the file).
void SeekRecord(RecordFile& file, std::int64_t n);
// Number of whole records in the file; the position is left where it was.
std::int64_t RecordCount(RecordFile& file);
void CloseRecordFile(RecordFile& file);
