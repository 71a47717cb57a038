#include "formats/alias_source.h"

#include <cstdint>

#include "common/routines.h"

bool TakeAliasLine(std::string_view& line, AliasRecord& record, AliasLineTokens& tokens) {
  ClearAliasRecord(record);
  tokens.code.Assign(NextToken(line));
  record.code.Assign(tokens.code.view());  // its first 9 bytes, cut byte-wise
  tokens.name.Assign(NextToken(line));
  record.name.Assign(tokens.name.view());  // its first 14 bytes, cut byte-wise
  tokens.kind.Assign(NextToken(line));
  tokens.kind_value = ParseInteger(tokens.kind.view());
  record.kind = static_cast<std::uint8_t>(tokens.kind_value.value);  // low 8 bits
  tokens.number.Assign(NextToken(line));
  tokens.number_value = ParseInteger(tokens.number.view());
  record.number = tokens.number_value.value;
  return !record.name.empty() && !record.code.empty();
}

bool TakeAliasLine(ShortText& line, AliasRecord& record, AliasLineTokens& tokens) {
  std::string_view rest = line.view();
  bool taken = TakeAliasLine(rest, record, tokens);
  line.Assign(rest);
  return taken;
}
