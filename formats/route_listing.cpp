/*
 * Writes the fixed-width listing line and takes it apart again by the same widths. Parsing judges
 * the four fields independently, so a fault in one leaves the others usable; formats/file_kind.cpp
 * relies on this and looks at the two numbers alone.
 */
#include "formats/route_listing.h"

#include "text/numbers.h"
#include "text/routines.h"

namespace {

// The token in a field filled with blanks behind it: at least one byte, at most
// `capacity`, none that would end a source token.
TokenFault ParseTokenField(std::string_view field, std::size_t capacity, std::string_view& token) {
  std::size_t end = field.size();
  while (end > 0 && field[end - 1] == ' ') --end;
  // Set before the checks, so the caller has the text even when a fault is returned.
  token = field.substr(0, end);
  if (token.empty()) return TokenFault::kEmpty;
  for (char byte : token) {
    // Found before the length is judged: "ABCDE FGHIJ" fills the code field but is kSeparator, not
    // kTooLong.
    if (EndsRouteToken(static_cast<unsigned char>(byte))) return TokenFault::kSeparator;
  }
  return token.size() > capacity ? TokenFault::kTooLong : TokenFault::kNone;
}

// A number in [low, high] exactly as FormatInteger writes it in the field's width.
bool ParseNumberField(std::string_view field, std::int64_t low, std::int64_t high,
                      std::int64_t& value) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  if (at == field.size()) return false;
  value = 0;
  for (; at < field.size(); ++at) {
    if (field[at] < '0' || field[at] > '9') return false;
    // Cannot overflow: the widest number field has 6 digits, at most 999999.
    value = value * 10 + (field[at] - '0');
  }
  if (value < low || value > high) return false;
  // Formatting the value again refuses leading zeros: "  07" gives 7, which is written as "   7".
  return FormatInteger(value, static_cast<int>(field.size())).view() == field;
}

}  // namespace

char* FormatListingLine(char* out, std::string_view code, std::string_view name, std::int64_t kind,
                        std::int64_t start_index) {
  // Each call returns the end of its field, where the next one starts.
  char* at = PadInto(out, code, kListingCodeWidth);
  at = PadInto(at, name, kListingNameWidth);
  at = FormatIntegerInto(at, kind, kListingKindWidth);
  return FormatIntegerInto(at, start_index, kListingStartWidth);
}

// `line` must have its full 37 bytes: substr throws when a field would start behind the end.
ListingLine ParseListingLine(std::string_view line) {
  ListingLine fields;
  fields.code_fault =
      ParseTokenField(line.substr(0, kListingCodeWidth), kRouteCodeCapacity, fields.code);
  fields.name_fault = ParseTokenField(line.substr(kListingCodeWidth, kListingNameWidth),
                                      kRouteNameCapacity, fields.name);
  fields.kind_parsed = ParseNumberField(
      line.substr(kListingCodeWidth + kListingNameWidth, kListingKindWidth), 0, 255, fields.kind);
  fields.start_parsed = ParseNumberField(line.substr(kListingLineSize - kListingStartWidth), 1,
                                         kLargestStartIndex, fields.start_index);
  return fields;
}
