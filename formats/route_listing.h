// The route listing line (formats/route_files.h), written by routepak and read back by
// routelst, formatted and parsed here alone: the code left-aligned in 11 bytes, the
// name left-aligned in 16 (both filled with blanks), the kind right-aligned in 4 and
// the start index right-aligned in 6, 37 bytes before its CR LF.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/route_files.h"

// Writes the line's 37 bytes at `out` (room for kListingLineSize + 20: a number wider
// than its field is written whole); returns the end. Code and name are cut to their
// fields; the kind (at most 255) and the start index (at most 32767) fit theirs.
char* FormatListingLine(char* out, std::string_view code, std::string_view name, std::int64_t kind,
                        std::int64_t start_index);

// True for the bytes that no token of a route source can hold: the separators, and the
// bytes that end a source line or the source.
constexpr bool EndsRouteToken(unsigned char byte) {
  return byte == 0x20 || byte == 0x09 || byte == 0x0D || byte == 0x0A || byte == 0x1A;
}

// What is wrong with a text field read back: nothing, no byte in it, a byte no token
// can hold (EndsRouteToken), more bytes than the entry keeps.
enum class TokenFault : std::uint8_t { kNone, kEmpty, kSeparator, kTooLong };

// A listing line read back, each field on its own; a number is taken only as
// FormatListingLine writes it, within its range (kind 0..255, start 1..32767).
struct ListingLine {
  std::string_view code;  // views into the line, the blanks behind left out
  std::string_view name;
  TokenFault code_fault = TokenFault::kNone;
  TokenFault name_fault = TokenFault::kNone;
  bool kind_parsed = false;
  std::int64_t kind = 0;
  bool start_parsed = false;
  std::int64_t start_index = 0;
};
// Reads the fields of `line`, its 37 bytes without the line end.
ListingLine ParseListingLine(std::string_view line);
