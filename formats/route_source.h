// The route source language, as routepak compiles it and routechk checks it: how a
// line is classified, which tokens a route entry line and a data line take, and what
// becomes of them. One definition for both tools, so a checker's finding always tells
// what the compiler does.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/route_files.h"
#include "text/numbers.h"
#include "text/short_string.h"

// The kind of a route entry without a kind token.
inline constexpr std::uint8_t kDefaultRouteKind = 6;

// What a line is, by the first byte of its first token: ";" a comment, "#" a route
// entry line, "0" to "9" a data line; anything else, and a line without a token, is
// unrecognised (routepak warns about it unless the line is empty).
enum class RouteLineClass : std::uint8_t { kComment, kEntry, kData, kUnrecognised };
RouteLineClass ClassifyRouteLine(std::string_view first_token);
inline RouteLineClass ClassifyRouteLine(const ShortText& first_token) {
  return ClassifyRouteLine(first_token.view());
}

// One route entry, as it goes into the listing (the start index is the caller's).
struct RouteEntry {
  ShortString<kRouteCodeCapacity> code;
  ShortString<kRouteNameCapacity> name;
  std::uint8_t kind = 0;
};

// The three tokens of a route entry line as they stood in the line, uncut.
struct RouteEntryTokens {
  ShortText code;
  ShortText name;
  ShortText kind;
};

// Takes the code, name and kind tokens off `line` (the "#" token already taken) and
// fills `entry`: the code cut to 9 bytes, the name to 14 bytes or to 13 where byte 14
// starts a double-byte character, the kind the first byte of its token minus 0x30
// (modulo 256), 6 without one. `tokens` receives the tokens as they were. An entry
// with an empty code or name is no entry: the caller warns and writes nothing.
void TakeRouteEntry(ShortText& line, RouteEntry& entry, RouteEntryTokens& tokens);
// The same on a view of the line, moved past the tokens taken (nothing copied).
void TakeRouteEntry(std::string_view& line, RouteEntry& entry, RouteEntryTokens& tokens);

// The name token as a route entry keeps it (see TakeRouteEntry).
ShortString<kRouteNameCapacity> RouteNameOf(const ShortText& token);

// What a data line appends to the route data file.
enum class RouteDataOutcome : std::uint8_t {
  kZero,     // the first token is exactly "0": the value 0, the rest of the line ignored
  kTwo,      // value1 and value2, both above 0
  kOne,      // value1 above 0, value2 0 (missing, no number, or wrapped to 0)
  kIgnored,  // value1 0 or below, or value2 below 0: routepak warns, nothing is written
};

// How many values a data line with `outcome` appends to the route data file.
constexpr int ValuesAppended(RouteDataOutcome outcome) {
  switch (outcome) {
    case RouteDataOutcome::kZero:
    case RouteDataOutcome::kOne:
      return 1;
    case RouteDataOutcome::kTwo:
      return 2;
    case RouteDataOutcome::kIgnored:
      break;
  }
  return 0;
}

// A data line taken apart: the outcome, and both number tokens with what ParseInteger
// made of them (value2 and `second` are empty for kZero).
struct RouteData {
  RouteDataOutcome outcome = RouteDataOutcome::kIgnored;
  ParsedInteger value1{0, 0, 0};
  ParsedInteger value2{0, 0, 0};
  ShortText second;
};

// Decides a data line whose first token (starting with a digit) is `first`; for any
// other outcome than kZero the second token is taken off `line`.
void TakeRouteData(const ShortText& first, ShortText& line, RouteData& data);
// The same on a view of the line, moved past the token taken (nothing copied).
void TakeRouteData(std::string_view first, std::string_view& line, RouteData& data);
inline void TakeRouteData(const ShortText& first, std::string_view& line, RouteData& data) {
  TakeRouteData(first.view(), line, data);
}

// What a line does to the two files, as routepak compiles it: nothing (a comment, a
// warning, an entry that is no entry, a data line that is ignored), a route entry, or
// values appended to the route data file.
enum class RouteLineEffect : std::uint8_t { kNothing, kEntry, kValues };
RouteLineEffect EffectOfRouteLine(std::string_view line);
