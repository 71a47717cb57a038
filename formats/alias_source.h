// The alias source language, as aliaspak compiles it and aliaschk checks it: the four
// tokens of a line, what each becomes in the alias record, and which lines are
// section breaks. One definition for both tools, so a checker's finding always tells
// what the compiler stores.
#pragma once

#include <string_view>

#include "formats/alias_record.h"
#include "text/numbers.h"
#include "text/short_string.h"

// The header's count is a signed 16-bit field: no table may hold more station aliases.
inline constexpr std::int64_t kMostStationAliases = 32767;

// The four tokens of a source line as they stood in it, uncut, and what ParseInteger
// made of the last two.
struct AliasLineTokens {
  ShortText code;
  ShortText name;
  ShortText kind;
  ShortText number;
  ParsedInteger kind_value{0, 0, 0};
  ParsedInteger number_value{0, 0, 0};
};

// Takes four tokens off `line` and fills `record` (cleared first): the code's first 9
// bytes, the name's first 14 bytes (byte-wise, so a character may be split), the
// kind's low 8 bits and the number's 16 bits as ParseInteger gives them (0 for no
// number). `tokens` receives the tokens; what is left of `line` are the ignored ones.
// Returns false for a section break (an empty code or name): nothing is written then.
bool TakeAliasLine(ShortText& line, AliasRecord& record, AliasLineTokens& tokens);
// The same on a view of the line, which is moved past the four tokens (nothing copied).
bool TakeAliasLine(std::string_view& line, AliasRecord& record, AliasLineTokens& tokens);
// The four tokens as views into the line they were taken from, valid while it is.
struct AliasLineViews {
  std::string_view code;
  std::string_view name;
  std::string_view kind;
  std::string_view number;
  ParsedInteger kind_value{0, 0, 0};
  ParsedInteger number_value{0, 0, 0};
};
// The same with the tokens as views, for a checker that reads them while the line stays.
bool TakeAliasLine(std::string_view& line, AliasRecord& record, AliasLineViews& tokens);
// TakeAliasLine's record without the tokens, for the compiler.
bool TakeAliasRecord(std::string_view& line, AliasRecord& record);
