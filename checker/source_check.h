// What the source checkers (routechk, aliaschk) share: their report on standard
// output, the findings every source text can draw whatever its language (a UTF-8
// source and its conversion, bytes that are no Shift-JIS, a line cut at 255 bytes,
// text behind a 0x1A, the ideographic blank inside a token) and a table of the codes
// seen so far.
//
// A checker reads its source as the compiler does, with ReadTextLine, so that a line
// and its number are the compiler's. The facts ReadTextLine leaves out of a line (its
// uncut length, the bytes behind the kept 255, a 0x1A that ended the text) come with
// the line as LineFacts, and CountBytesFromEndMarker counts what is never read. A
// source in UTF-8 is read converted to Shift-JIS, as the compiler reads it
// (frame/source.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/errors.h"
#include "common/io.h"
#include "text/short_string.h"

// ---- The report ------------------------------------------------------------------

// Starts the report for the source named `source` (as typed: host bytes); every
// finding and note line is checked at `site`.
void StartReport(std::string_view source, CheckSite site);
// Starts a finding line: "[警告] <source>: line No.<line, right-aligned in 5>: ".
// Findings are counted.
void BeginFinding(std::int64_t line);
// Starts a note line, "[注意] ..." as a finding; notes are not counted.
void BeginNote(std::int64_t line);
// Pieces of the line: a fixed Shift-JIS text, a number, text from the source between
// 「」 (control bytes and bytes that are no Shift-JIS character shown as <XX> in
// hexadecimal, never written raw), host bytes (a path).
void Say(std::string_view text);
void SayNumber(std::int64_t value);
void SayQuoted(std::string_view source_text);
void SayHost(std::string_view host_text);
// What the first `kept` bytes of `token` are as a byte-wise cut leaves them, quoted:
// 「東京」, or 「東京」と「駅」の前半 1 バイト when byte `kept` is a lead byte.
void SayKept(std::string_view token, std::size_t kept);
// Ends the line (CR LF) and checks it.
void EndMessage();
// From HoldReport on, the report's lines are kept (up to a fixed size) instead of
// written, until ReleaseReport writes them: for a note that must stand in front of
// lines found before it. Where the kept lines fill the room, they are written then and
// the lines after them go out as they come.
// StopHolding writes the lines after it at once, in front of the kept ones.
void HoldReport();
void StopHolding();
void ReleaseReport();
// Writes the closing line (the count of findings, or that none were found), checked
// at `site`, and returns the exit code: 0 without findings, 2 with findings.
int FinishReport(CheckSite site);

// ---- Findings every source can draw ----------------------------------------------

// The note that the source was read as UTF-8 (on line 1): TEVO's files get Shift-JIS.
void NoteReadAsUtf8(CheckSite site);

// The finding for a fault of the conversion of a UTF-8 source, on its line: the
// character with no Shift-JIS form or the byte that is no UTF-8, and that `compiler`
// writes nothing from this source.
void CheckSourceFault(const SourceFault& fault, std::string_view compiler);

// The findings of source line `number` (as ReadTextLine delivered it, with its facts)
// that do not depend on the language, where they concern the first `extent` bytes of
// it, the part the compiler reads (0 for a line it drops whole, such as a comment):
// bytes that are no Shift-JIS character (the first of them there), a line over 255
// bytes (where the compiler reads up to the cut) and the ideographic blank 0x81 0x40
// inside a token (there).
void CheckSourceText(std::int64_t number, const ShortText& line, const LineFacts& facts,
                     std::size_t extent);

// At the end of the text (AtEndOfText true), after `lines` lines were read and the
// last one had `last` as its facts: the finding for bytes behind a 0x1A that are never
// read. Reads them (CountBytesFromEndMarker), checked at `site`.
void CheckEndMarker(TextStream& stream, std::int64_t lines, const LineFacts& last, CheckSite site);

// ---- Codes seen so far -----------------------------------------------------------

// A set of codes (up to 9 bytes) with the line each was first seen on, of fixed size.
inline constexpr std::size_t kCodeTableCapacity = 32768;
inline constexpr std::size_t kCodeTableSlots = 65536;
struct CodeTable {
  // Every member initialised, so that the table can be constinit: all zero in memory
  // from the start, with no code that writes it at start-up.
  struct Slot {
    std::uint32_t generation = 0;  // in use when it is the table's
    std::int64_t line = 0;
    std::uint8_t length = 0;  // of the code, its first 9 bytes
    char code[9] = {};
  };
  Slot slots[kCodeTableSlots];
  std::uint32_t generation = 0;  // all zero until ClearCodes: the table takes no file space
  std::size_t count = 0;
};
// Empties the table (in constant time); call it before the table's first use.
void ClearCodes(CodeTable& table);
// The line `code` was first seen on, or 0 when it is new (it is added with `line`, as
// long as the table has room). `full` becomes true when the table had no room.
std::int64_t SeenCode(CodeTable& table, std::string_view code, std::int64_t line, bool& full);
