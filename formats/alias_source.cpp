#include "formats/alias_source.h"

#include <cstdint>

#include "common/routines.h"

bool TakeAliasLine(ShortText& line, AliasRecord& record, AliasLineTokens& tokens) {
  ClearAliasRecord(record);
  NextToken(line, tokens.code);
  record.code = tokens.code;  // its first 9 bytes, cut byte-wise
  NextToken(line, tokens.name);
  record.name = tokens.name;  // its first 14 bytes, cut byte-wise
  NextToken(line, tokens.kind);
  tokens.kind_value = ParseInteger(tokens.kind.view());
  record.kind = static_cast<std::uint8_t>(tokens.kind_value.value);  // low 8 bits
  NextToken(line, tokens.number);
  tokens.number_value = ParseInteger(tokens.number.view());
  record.number = tokens.number_value.value;
  return !record.name.empty() && !record.code.empty();
}
