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
// The findings every source text can draw whatever its language (a UTF-8 source and
// its conversion, bytes that are no Shift-JIS, a line cut at 255 bytes, text behind a
// 0x1A, the ideographic blank inside a token), the checks the languages share (a token
// over its field's bytes, a code seen before) and a table of the codes seen so far.
// Memory only: findings go to a FindingWriter (checker/finding.h).
//
// A checker reads its source as the compiler does, so that a line and its number are
// the compiler's. The facts the compiler leaves out of a line (its uncut length, the
// bytes behind the kept 255, a 0x1A that ended the text) come with the line as
// LineFacts (text/line_reader.h), and CountBytesFromEndMarker counts what is never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/finding.h"
#include "checker/line_source.h"
#include "text/line_reader.h"
#include "text/routines.h"
#include "text/short_string.h"
#include "text/utf8_source.h"

// ---- Findings every source can draw ----------------------------------------------

// The note that the source was read as UTF-8 (on line 1): TEVO's files get Shift-JIS.
void ReportReadAsUtf8(FindingWriter& out);

// The finding for a fault of the conversion of a UTF-8 source, on its line: the
// character with no Shift-JIS form or the byte that is no UTF-8, and that `compiler`
// writes nothing from this source.
void ReportSourceFault(FindingWriter& out, const SourceFault& fault, std::string_view compiler);

// In a pipe judged by its first block (`block`), the note on the line of `fault` that
// breaks that judgement: a byte that is no UTF-8 or a character cut at the end (a pipe
// judged UTF-8), or a line of UTF-8 (judged Shift-JIS, `fault` holding only its line).
// Nothing for another fault (a character with no Shift-JIS form is valid UTF-8).
void ReportFirstBlockBroken(FindingWriter& out, const SourceFault& fault,
                            FirstBlockJudgement block);

// In a source read as Shift-JIS: the finding for line `number` when its first `extent`
// bytes (the part the compiler reads) are valid UTF-8 with a character of three or four
// bytes, which `compiler` takes as Shift-JIS pairs (mojibake in TEVO); true when given.
// `first_high`: where the line's first byte of 0x80 or above stands (CheckSourceText).
bool CheckUtf8Line(FindingWriter& out, std::int64_t number, std::string_view line,
                   std::size_t extent, std::size_t first_high, std::string_view compiler);

// The findings of source line `number` (as the compiler reads it, with its facts)
// that do not depend on the language, where they concern the first `extent` bytes of
// it, the part the compiler reads (0 for a line it drops whole, such as a comment):
// bytes that are no Shift-JIS character (the first of them there), a line over 255
// bytes (where the compiler reads up to the cut) and the ideographic blank 0x81 0x40
// inside a token (there). Returns where the line's first byte of 0x80 or above stands
// (its size for an ASCII line), for CheckUtf8Line.
std::size_t CheckSourceText(FindingWriter& out, std::int64_t number, std::string_view line,
                            const LineFacts& facts, std::size_t extent);

// At the end of the text (AtEnd true), after `lines` lines were read and the last one
// had `last` as its facts: the finding for bytes behind a 0x1A that are never read.
void CheckEndMarker(FindingWriter& out, LineSource& source, std::int64_t lines,
                    const LineFacts& last);

// ---- Checks the languages share --------------------------------------------------

// The first token of the rest of a line behind the tokens the compiler reads (which it
// ignores), as NextToken takes it; where nothing is left, the common case, no call.
inline std::string_view NextIgnoredToken(std::string_view& rest) {
  return rest.empty() ? std::string_view{} : NextToken(rest);
}

// The words of the finding for a token longer than its field: "<what>「token」<over>
// <bytes><kBytesClose><keep><kept><kBecomes><fix>".
struct OverCapacityTexts {
  FindingCode code;
  int token;  // the token's place on the line (FindingWriter::AtToken)
  std::string_view what;
  std::string_view over;
  std::string_view keep;
  std::string_view fix = {};
};
// How the kept bytes are shown: as the byte-wise cut leaves them (SayKept), or as the
// text the language keeps (quoted whole), where it drops a character cut in two.
enum class KeptShown : std::uint8_t { kCut, kWhole };
// The finding on line `line` when `token` has more than `capacity` bytes (the test
// inline: a token that fits, the common case, costs a comparison).
void ReportOverCapacity(FindingWriter& out, std::int64_t line, std::string_view token,
                        std::size_t capacity, const OverCapacityTexts& texts, KeptShown shown,
                        std::string_view kept);
inline void CheckOverCapacity(FindingWriter& out, std::int64_t line, std::string_view token,
                              std::size_t capacity, const OverCapacityTexts& texts,
                              KeptShown shown = KeptShown::kCut, std::string_view kept = {}) {
  if (token.size() > capacity) ReportOverCapacity(out, line, token, capacity, texts, shown, kept);
}

// The note on line `line` when a code token holds a double-byte character and the name
// token is two or more half-width letters and digits, a digit among them, as codes are: the
// two look swapped ("<code_what>「code」<kSwappedHas><name_what>「name」<kSwappedAlnum>
// <what_then>"). Nothing for a pair that does not look so.
struct SwappedTexts {
  FindingCode code;
  std::string_view code_what;
  std::string_view name_what;
  std::string_view what_then;
};
void CheckSwapped(FindingWriter& out, std::int64_t line, std::string_view code,
                  std::string_view name, const SwappedTexts& texts);

// ---- Codes seen so far -----------------------------------------------------------

// A set of codes (up to 9 bytes) with the line each was first seen on, of fixed size.
// It uses the first `span` slots, a quarter of them taken at most (half of all of them
// once it uses them all), and doubles the span as codes come, so that a few codes
// touch a few pages of it.
inline constexpr std::size_t kCodeTableCapacity = 32768;
inline constexpr std::size_t kCodeTableSlots = 65536;
inline constexpr std::size_t kCodeTableFirstSpan = 1024;
struct CodeTable {
  // Every member initialised, so that the table can be constinit: all zero in memory
  // from the start, with no code that writes it at start-up.
  struct Slot {
    std::uint32_t generation = 0;  // in use when it is the table's
    std::uint32_t home = 0;        // the code's hash
    std::int64_t line = 0;
    std::uint8_t length = 0;     // of the code, its first 9 bytes
    unsigned char code[9] = {};  // zero behind them
  };
  // A code on its way to its slot in the doubled span.
  struct Moving {
    std::uint32_t home = 0;
    std::int64_t line = 0;
    std::uint8_t length = 0;
    unsigned char code[9] = {};
  };
  Slot slots[kCodeTableSlots];
  Moving moving[kCodeTableSlots / 8];  // a span doubles when a quarter of it is taken
  std::uint32_t generation = 0;        // all zero until ClearCodes: the table takes no file space
  std::size_t span = 0;                // set by ClearCodes
  std::size_t count = 0;
  bool full = false;  // a code found no room since ClearCodes
};
// Empties the table (in constant time, room again); call it before the table's first use.
void ClearCodes(CodeTable& table);
// The line `code` was first seen on, or 0 when it is new (it is added with `line`, as
// long as the table has room; table.full becomes true when it had none).
std::int64_t SeenCode(CodeTable& table, std::string_view code, std::int64_t line);

// The finding `finding` on line `line` for `code` seen before ("<what>「code」<kSameAsLine><line>
// <same>"), or the note that codes are no longer compared when the table fills here.
// `token` is the code's place on the line (FindingWriter::AtToken).
void CheckSeenBefore(FindingWriter& out, FindingCode finding, int token, CodeTable& table,
                     std::string_view code, std::int64_t line, std::string_view what,
                     std::string_view same);
