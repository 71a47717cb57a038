#include "formats/route_source.h"

#include "text/routines.h"

RouteLineClass ClassifyRouteLine(std::string_view first_token) {
  unsigned char first = first_token.empty() ? 0 : static_cast<unsigned char>(first_token[0]);
  if (first == ';') return RouteLineClass::kComment;
  if (first == '#') return RouteLineClass::kEntry;
  if (first >= '0' && first <= '9') return RouteLineClass::kData;
  return RouteLineClass::kUnrecognised;
}

ShortString<kRouteNameCapacity> RouteNameOf(const ShortText& token) {
  ShortText name = token;
  // A name is cut to 14 bytes, or to 13 where byte 14 would start a character.
  if (name.size() > kRouteNameCapacity) {
    // A lead byte in place 14 would lose its second byte to the cut, so the whole character is
    // dropped.
    name.Truncate(IsLeadByteAt(name.view(), kRouteNameCapacity) ? kRouteNameCapacity - 1
                                                                : kRouteNameCapacity);
  }
  return name;
}

void TakeRouteEntry(std::string_view& line, RouteEntry& entry, RouteEntryTokens& tokens) {
  tokens.code.Assign(NextToken(line));
  entry.code.Assign(tokens.code.view());  // its first 9 bytes
  tokens.name.Assign(NextToken(line));
  entry.name = RouteNameOf(tokens.name);
  tokens.kind.Assign(NextToken(line));
  // Only the first byte counts: "7" gives 7, "12" gives 1, and "A" (0x41) gives 17.
  entry.kind =
      tokens.kind.empty() ? kDefaultRouteKind : static_cast<std::uint8_t>(tokens.kind.At(1) - 0x30);
}

void TakeRouteEntry(ShortText& line, RouteEntry& entry, RouteEntryTokens& tokens) {
  std::string_view rest = line.view();
  TakeRouteEntry(rest, entry, tokens);
  line.Assign(rest);
}

void TakeRouteData(std::string_view first, std::string_view& line, RouteData& data) {
  data.second.Clear();
  data.value2 = ParsedInteger{0, 0, 0};
  if (first == "0") {
    data.value1 = ParseInteger(first);
    data.outcome = RouteDataOutcome::kZero;
    return;
  }
  data.value1 = ParseInteger(first);
  data.second.Assign(NextToken(line));
  data.value2 = ParseInteger(data.second.view());
  std::int16_t value1 = data.value1.value;
  std::int16_t value2 = data.value2.value;
  if (value1 > 0 && value2 > 0) {
    data.outcome = RouteDataOutcome::kTwo;
  } else if (value1 > 0 && value2 == 0) {
    data.outcome = RouteDataOutcome::kOne;
  } else {
    data.outcome = RouteDataOutcome::kIgnored;
  }
}

void TakeRouteData(const ShortText& first, ShortText& line, RouteData& data) {
  std::string_view rest = line.view();
  TakeRouteData(first.view(), rest, data);
  line.Assign(rest);
}

RouteLineEffect EffectOfRouteLine(std::string_view line) {
  std::string_view rest = line;
  std::string_view first = NextToken(rest);
  switch (ClassifyRouteLine(first)) {
    case RouteLineClass::kEntry: {
      RouteEntry entry;
      RouteEntryTokens tokens;
      TakeRouteEntry(rest, entry, tokens);
      return entry.code.empty() || entry.name.empty() ? RouteLineEffect::kNothing
                                                      : RouteLineEffect::kEntry;
    }
    case RouteLineClass::kData: {
      RouteData data;
      TakeRouteData(first, rest, data);
      return ValuesAppended(data.outcome) > 0 ? RouteLineEffect::kValues
                                              : RouteLineEffect::kNothing;
    }
    case RouteLineClass::kComment:
    case RouteLineClass::kUnrecognised:
      break;
  }
  return RouteLineEffect::kNothing;
}
