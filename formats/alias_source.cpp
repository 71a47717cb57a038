#include "formats/alias_source.h"

#include <cstdint>

#include "text/routines.h"

namespace {

// The four tokens into `record`, each handed to `keep` first (as token 0 to 3), and what
// ParseInteger made of the last two: one definition for the checker, which keeps them,
// and the compiler, which does not.
template <typename Keep>
bool TakeTokens(std::string_view& line, AliasRecord& record, Keep keep, ParsedInteger& kind_value,
                ParsedInteger& number_value) {
  ClearAliasRecord(record);
  std::string_view code = NextToken(line);
  keep(0, code);
  record.code.Assign(code);  // its first 9 bytes, cut byte-wise
  std::string_view name = NextToken(line);
  keep(1, name);
  record.name.Assign(name);  // its first 14 bytes, cut byte-wise
  std::string_view kind = NextToken(line);
  kind_value = ParseInteger(kind);
  keep(2, kind);
  record.kind = static_cast<std::uint8_t>(kind_value.value);  // low 8 bits
  std::string_view number = NextToken(line);
  number_value = ParseInteger(number);
  keep(3, number);
  record.number = number_value.value;
  return !record.name.empty() && !record.code.empty();
}

}  // namespace

bool TakeAliasLine(std::string_view& line, AliasRecord& record, AliasLineTokens& tokens) {
  ShortText* kept[] = {&tokens.code, &tokens.name, &tokens.kind, &tokens.number};
  return TakeTokens(
      line, record, [&](int i, std::string_view token) { kept[i]->Assign(token); },
      tokens.kind_value, tokens.number_value);
}

bool TakeAliasLine(std::string_view& line, AliasRecord& record, AliasLineViews& tokens) {
  std::string_view* kept[] = {&tokens.code, &tokens.name, &tokens.kind, &tokens.number};
  return TakeTokens(
      line, record, [&](int i, std::string_view token) { *kept[i] = token; }, tokens.kind_value,
      tokens.number_value);
}

bool TakeAliasRecord(std::string_view& line, AliasRecord& record) {
  ParsedInteger kind_value{0, 0, 0};
  ParsedInteger number_value{0, 0, 0};
  return TakeTokens(
      line, record, [](int, std::string_view) {}, kind_value, number_value);
}

bool TakeAliasLine(ShortText& line, AliasRecord& record, AliasLineTokens& tokens) {
  std::string_view rest = line.view();
  bool taken = TakeAliasLine(rest, record, tokens);
  line.Assign(rest);
  return taken;
}
