// Text streams: lines read and written through one 128-byte buffer per stream (see
// common/text_buffer.h). A writing stream hands its buffer to the request log
// (common/request_log.h) per full block, at each line end when immediate, and at its
// close; in the shipped coalesced mode the log gathers those blocks into large host
// writes, with the same outcome as one host request per block. Failures are left
// pending in the run's status (common/io_status.h): while one is pending no byte
// reaches the host through any stream (not even the rest of the call that failed), and
// a stream whose delivery failed never delivers again, not even in the end sequence.
// A standard stream on a terminal that shows Unicode is converted on delivery
// (common/terminal.h), and so is every standard stream under TEVO_ENCODING=UTF-8;
// TEVO_ENCODING=Shift_JIS converts none. Files never convert.
//
// Listings. A tool that only lists a file (never writes it) opens it with
// OpenTextForListing, which holds it shared: no run can write it while it is listed,
// and a file another run is writing is not listed (32). A source read with
// OpenTextForReading is not held. An output (CreateText) is held exclusively and
// emptied with the other outputs (common/outputs.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/text_buffer.h"
#include "text/line_reader.h"
#include "text/short_string.h"

// Standard input (handle 0) and standard output (handle 1), open from the tool's start
// on; the error channel (handle 2), opened by OpenErrorChannel. They are the run's
// (common/io_status.h).
extern TextStream& gStandardInput;
extern TextStream& gStandardOutput;
extern TextStream& gErrorChannel;

enum class Delivery : std::uint8_t { kByDevice, kImmediate };
// Opens `stream` on inherited handle `number` (0, 1 or 2), for writing or reading.
void OpenStandardText(TextStream& stream, int number, bool for_writing, Delivery delivery);
// Makes a standard stream open for writing deliver UTF-8 whatever the setting, for a
// report whose format is UTF-8: to a terminal that shows Unicode as it shows it, to
// every other handle as UTF-8 bytes. Call it before anything is written to it (and
// before any other file is written), as the stream's first step.
void DeliverUtf8(TextStream& stream);
// Opens an existing file for reading only (a source: not held).
void OpenTextForReading(TextStream& stream, std::string_view name);
// Opens an existing file for reading only and holds it shared while it is open: for
// a tool that lists a file another run may write. 32 when a run is writing it.
void OpenTextForListing(TextStream& stream, std::string_view name);
// Opens the file for writing, creating it where missing, held exclusively (32 when
// another run holds it); an existing file is emptied with the other outputs.
// With `fresh`, the file must be new (HostCreation::kNew): a file of that name that
// appeared since the run found none is refused with 80.
void CreateText(TextStream& stream, std::string_view name, bool fresh = false);
// Reads one line into `line` as the line reader takes it (text/line_reader.h): it ends
// at CR, CR LF or LF; of a longer line the first 255 bytes are kept and the rest is
// skipped with its line end; 0x1A or the end of the input ends the last line, and at
// the end the line is empty, again and again. With `facts`, what it cut off too.
void ReadTextLine(TextStream& stream, ShortText& line);
void ReadTextLine(TextStream& stream, ShortText& line, LineFacts& facts);
// Reads the same line without copying it where it can: the view returned is into the
// stream's buffer where the line lies whole in it with its line end, else into `spill`,
// which then holds the line (spill is changed either way). The view holds until the
// stream is next read, rewound or closed.
std::string_view ReadTextLineInPlace(TextStream& stream, ShortText& spill);
std::string_view ReadTextLineInPlace(TextStream& stream, ShortText& spill, LineFacts& facts);
// How a stream opened for reading takes its source's bytes (common/text_buffer.h): as
// they are (the default), or converted from UTF-8 to Shift-JIS (text/utf8.h) before
// any reading sees them, so that every reading routine delivers the Shift-JIS text,
// or as a byte-order mark at the start decides (for a source that can be read once).
// Set it before the first read.
void SetSourceBytes(TextStream& stream, SourceBytes bytes);
// Asks a stream that converts its source from UTF-8 to report, as a fault of the kind
// kLookAlike taken with the others (TakeSourceFault), the first character of each line
// that was read as the code it looks like (LookAlikeCode), for a checker's note.
void NoteLookAlikes(TextStream& stream);
// True when the stream converts its source from UTF-8 (for kBomDecides: once the
// first read has seen the mark).
bool ReadsUtf8(const TextStream& stream);
// Takes the oldest fault of the conversion met so far on a line up to `up_to_line`:
// the first of each line, of at most a few lines ahead of the reading (the stream
// stops converting ahead at each fault). Where a fault was, the text holds 〓. False
// when there is none.
bool TakeSourceFault(TextStream& stream, std::int64_t up_to_line, SourceFault* fault);
// Reads the next block of the file's bytes as they are (no lines, no 0x1A, no
// conversion), for a pass that judges the whole file: the block is in
// stream.buffer[0, count); 0 at the end of the file or after a failure.
std::uint32_t ReadBlock(TextStream& stream);
// Reads the next bytes of the file as they are into `bytes` (room for `size`, at most
// one block's worth is asked for by the caller): the bytes that came, 0 at the end of
// the file or after a failure. One request, as ReadBlock's.
std::uint32_t ReadBlockInto(TextStream& stream, unsigned char* bytes, std::uint32_t size);
// For a stream that can be read once (a pipe) whose first `count` bytes were read
// (ReadBlockInto) into `bytes`, which stay in place while the stream is read: the reading
// takes them first, then goes on with the handle, unless the handle had ended behind
// them (`ends`), so that no byte is read twice and none is lost. Call it after
// RewindText, before the first read.
void ReadLeadFirst(TextStream& stream, const unsigned char* bytes, std::uint32_t count,
                   bool ends);
// True when the open stream reads a file on a disk, which can be read again; a host
// that cannot tell leaves its failure pending (false then).
bool IsDiskFile(TextStream& stream);
// Takes a reading stream back to the start of its file (a file on a disk: a seek; any
// other stream reads on from where it is, which is its start when nothing was read),
// with nothing buffered and its source read as `bytes` says (SetSourceBytes). Like an
// open it is an operation on a file that is no output: the outputs waiting to be
// emptied are emptied first.
void RewindText(TextStream& stream, SourceBytes bytes);
// Opens `ahead` as a second reader of the disk file that `source` reads (after a
// RewindText of it), through the same handle, never by name again: from the start, its
// source read as `bytes` says. Each reader keeps its own position: the first read of
// either one after the other read seeks the handle back to it, so neither moves the
// other, and what it reads is the file `source` has open, whatever its name means by
// then. Closing it makes no request and leaves `source` open; close it first.
void OpenTextAhead(TextStream& ahead, TextStream& source, SourceBytes bytes);
// True when no byte of data is left (before 0x1A or the end of the input).
bool AtEndOfText(TextStream& stream);
// Moves past up to `most` lines as ReadTextLine reads them, without taking their bytes
// anywhere, and returns how many it passed: the lines that start in the buffer, a line
// that runs on past its end refilled as ReadTextLine refills it (then it stops, so that
// the caller checks that refill as it checks a read line). It stops in front of a 0x1A
// and at a line that would start at the buffer's end, where AtEndOfText refills.
std::int64_t SkipTextLines(TextStream& stream, std::int64_t most);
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
// True when the stream shows any character: it converts for its reader (a terminal that
// shows Unicode, or UTF-8 by the locale or the setting) and the host's own text, in
// which such a character goes, is UTF-8 (HostTextIsUtf8). Never in the C locale.
bool ShowsAnyCharacter(const TextStream& stream);
// Writes `text` as one text field (a column, a quoted text), which may end inside a
// character: a stream that converts shows a lead byte at its end as U+FFFD, never paired
// with the byte written behind it. The bytes themselves are WriteText's.
void WriteField(TextStream& stream, std::string_view text);
// Writes `byte` right-aligned in `width` bytes.
void WriteChar(TextStream& stream, unsigned char byte, int width = 0);
// Writes the `n` bytes at `bytes`, then CR LF, and ends the write operation: the same
// bytes and deliveries as WriteText of them and WriteLineEnd, for a line composed whole.
// `field_ends` (ascending, each in 1..n) tells where text fields of the line end, the
// offset behind each one's last byte: the line is then what WriteField of each field
// and WriteText of the bytes between them write, on a stream that converts too.
void WriteLine(TextStream& stream, const char* bytes, std::size_t n,
               std::span<const std::size_t> field_ends = {});
// Writes CR LF and ends the write operation (see FinishWrite).
void WriteLineEnd(TextStream& stream);
// Ends a write operation: an immediate stream delivers what it holds.
void FinishWrite(TextStream& stream);
// Delivers what is buffered and closes the stream (a standard handle stays open).
void CloseText(TextStream& stream);
