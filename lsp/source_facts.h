// What the server knows of a document's source, all of it from the checker core and
// the formats' one definition: the checkers' findings on the text as the compiler
// reads its Shift-JIS form, what the compiler writes for a line (hover), the outline
// and the fixes that are certain. Texts come and go in UTF-8; columns count
// characters (code points) of the editor's line, from 1. Memory only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checker/codes.h"

enum class SourceLanguage : std::uint8_t { kRoute, kAlias };

// The language of a document the client names none for: a route source when its
// first line with a token starts it with ";", "#" or a digit, else an alias source.
SourceLanguage GuessLanguage(std::string_view utf8_text);

struct DocumentFinding {
  FindingCode code = FindingCode::kUnassigned;
  Severity severity = Severity::kWarning;
  std::int64_t line = 0;        // from 1
  std::int64_t column = 0;      // from 1; 0 (and end_column 0) for the whole line
  std::int64_t end_column = 0;  // behind the last character
  std::string message;          // UTF-8, as the checker's JSON report has it
};

// The findings routechk (kRoute) or aliaschk (kAlias) reports on the text, but the
// notes that a source is read as UTF-8 and that a character is read as the code it
// looks like: the editor sends text whatever the file's encoding, which is checked as
// its Shift-JIS form (a look-alike read as a compiler reads it), and a character with
// no such form is the finding the checkers report for it.
std::vector<DocumentFinding> CheckDocument(std::string_view utf8_text, SourceLanguage language);

// What the compiler writes for line `line` (from 1), in UTF-8 Markdown; empty for a
// line that writes nothing (a comment, an empty line, a line the compiler drops).
std::string DescribeLine(std::string_view utf8_text, SourceLanguage language, std::int64_t line);

// One entry of the outline: lines [first, last] (from 1), the name in UTF-8.
struct OutlineEntry {
  std::string name;
  std::string detail;
  std::int64_t first = 0;
  std::int64_t last = 0;
};
// The routes of a route source, or the parts of an alias source (the station aliases
// and, behind the section break, the readings).
std::vector<OutlineEntry> Outline(std::string_view utf8_text, SourceLanguage language);

// A fix that is certain: replace characters [column, end_column) of line `line` (from
// 1, columns from 1 as in DocumentFinding) by `text` (UTF-8).
struct QuickFix {
  std::string title;
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::int64_t end_column = 0;
  std::string text;
};
// The fix for `finding` on `line_text` (the editor's line, UTF-8), if one is certain. A
// fix that adds a line puts LF between the lines: the editor gives it its own ending.
bool FixFor(const DocumentFinding& finding, std::string_view line_text, QuickFix* fix);

// The text's Shift-JIS form, as the compilers read the text: each character converted,
// a look-alike as the code it looks like, 〓 for a character with no Shift-JIS form or a
// byte that is no UTF-8. `faulty_lines` gets the lines (from 1) of those, in order.
std::string ShiftJisOf(std::string_view utf8_text, std::vector<std::int64_t>* faulty_lines);

// Shift-JIS text as UTF-8, a byte that begins no character as U+FFFD.
std::string ShiftJisToUtf8(std::string_view shift_jis);
