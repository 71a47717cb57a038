#include "routechk/routechk.h"

#include <cstdint>

#include "common/io.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/source_check.h"
#include "common/texts.h"
#include "frame/prologue.h"
#include "routepak/route_source.h"

namespace {

// Where each check stands, for the run-time error report ("0006:SSSS").
constexpr std::uint16_t kUnit = 6;
enum Site : std::uint16_t {
  kSiteBannerTitle = 1,
  kSiteBannerVersion = 2,  // checked by WriteBanner, behind the title
  kSiteNoArgument = 3,
  kSiteNotFound = 4,
  kSiteScanOpen = 5,
  kSiteScanRead = 6,
  kSiteScanClose = 7,
  kSiteOpenSource = 8,
  kSiteAtEnd = 9,
  kSiteReadLine = 10,
  kSiteReport = 11,
  kSiteEndMarker = 12,
  kSiteCloseSource = 13,
  kSiteClosingLine = 14,
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

// The run's state: the source, the current line with its facts, the first token, the
// two counters routepak keeps, the codes seen and the last route entry.
TextStream gSource;
PathText gSourceName;
ShortText gLine;
LineFacts gFacts;
ShortText gToken;
std::int64_t gNextIndex = 1;
std::int64_t gLineNumber = 1;
CodeTable gCodes;
bool gCodesFull = false;

// The last route entry written, until a data line gives it a value of its own.
struct PendingEntry {
  bool open = false;
  std::int64_t line = 0;
  std::int64_t start_index = 0;
  ShortString<kRouteCodeCapacity> code;
} gPending;

// A note for the last entry when nothing was appended behind it, before the next
// entry or (`last`) at the end of the source.
void ClosePending(bool last) {
  if (gPending.open && gNextIndex == gPending.start_index) {
    BeginNote(gPending.line);
    Say(texts::kRouteCode);
    SayQuoted(gPending.code.view());
    Say(last ? texts::kNoValuesLast : texts::kNoValues);
    SayNumber(gPending.start_index);
    Say(last ? texts::kNoValuesLastEnd : texts::kNoValuesEnd);
    EndMessage();
  }
  gPending.open = false;
}

bool IsDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

void CheckUnrecognised() {
  BeginFinding(gLineNumber);
  if (gToken.empty()) {
    Say(texts::kOnlyBlanks);
    Say(texts::kRouteIgnored);
    Say(texts::kOnlyBlanksFix);
    EndMessage();
    return;
  }
  unsigned char first = gToken.At(1);
  unsigned char second = gToken.size() >= 2 ? gToken.At(2) : 0;
  SayQuoted(gToken.view());
  if (first == 0x82 && second >= 0x4F && second <= 0x58) {
    Say(texts::kFullWidthDigit);  // "０" to "９"
  } else if (first == '+' || first == '-') {
    Say(texts::kSign);
  } else if (first == '$') {
    Say(texts::kDollar);
  } else if (first == 0x81 && (second == 0x94 || second == 0x47)) {
    Say(texts::kFullWidthMark);  // "＃" or "；"
  } else {
    Say(texts::kUnknownStart);
  }
  Say(texts::kRouteIgnored);
  EndMessage();
}

void SayCodeAndName(const ShortText& code_token, const RouteEntry& entry) {
  Say(texts::kRouteCodeIs);
  SayKept(code_token.view(), kRouteCodeCapacity);
  Say(texts::kRouteNameIs);
  SayQuoted(entry.name.view());
  Say(texts::kBecomes);
}

void CheckEntry(ShortText& rest) {
  RouteEntry entry;
  RouteEntryTokens tokens;
  TakeRouteEntry(rest, entry, tokens);
  bool written = !entry.code.empty() && !entry.name.empty();
  if (gToken.size() > 1) {
    BeginFinding(gLineNumber);
    Say(texts::kGlued);
    SayQuoted(gToken.view());
    Say(texts::kGluedDropped);
    if (written) {
      SayCodeAndName(tokens.code, entry);
    } else {
      Say(texts::kGluedLost);
    }
    Say(texts::kGluedFix);
    EndMessage();
  } else if (!written) {
    BeginFinding(gLineNumber);
    Say(entry.code.empty() ? texts::kNoCodeNoName : texts::kNoName);
    Say(texts::kRouteIgnored);
    Say(texts::kEntryFix);
    EndMessage();
  }
  if (!written) return;

  if (tokens.code.size() > kRouteCodeCapacity) {
    BeginFinding(gLineNumber);
    Say(texts::kRouteCode);
    SayQuoted(tokens.code.view());
    Say(texts::kOver9);
    SayNumber(static_cast<std::int64_t>(tokens.code.size()));
    Say(texts::kBytesClose);
    Say(texts::kKeep9Written);
    SayKept(tokens.code.view(), kRouteCodeCapacity);
    Say(texts::kBecomes);
    EndMessage();
  }
  if (tokens.name.size() > kRouteNameCapacity) {
    BeginFinding(gLineNumber);
    Say(texts::kRouteName);
    SayQuoted(tokens.name.view());
    Say(texts::kOver14);
    SayNumber(static_cast<std::int64_t>(tokens.name.size()));
    Say(texts::kBytesClose);
    Say(entry.name.size() < kRouteNameCapacity ? texts::kKeep13Written : texts::kKeep14Written);
    SayQuoted(entry.name.view());
    Say(texts::kBecomes);
    EndMessage();
  }
  if (!tokens.kind.empty() && !(tokens.kind.size() == 1 && IsDigit(tokens.kind.At(1)))) {
    BeginFinding(gLineNumber);
    Say(texts::kKind);
    SayQuoted(tokens.kind.view());
    Say(texts::kKindNotDigit);
    SayNumber(entry.kind);
    Say(texts::kAsWritten);
    Say(texts::kKindFix);
    EndMessage();
  }
  ShortText extra;
  NextToken(rest, extra);
  if (!extra.empty()) {
    BeginFinding(gLineNumber);
    Say(texts::kAfterKind);
    SayQuoted(extra.view());
    Say(texts::kIgnoredFrom);
    EndMessage();
  }
  if (gNextIndex > kLargestStartIndex) {
    BeginFinding(gLineNumber);
    Say(texts::kStartIndex);
    SayNumber(gNextIndex);
    Say(texts::kStartIndexEnd);
    EndMessage();
  }
  bool was_full = gCodesFull;
  std::int64_t earlier = SeenCode(gCodes, entry.code.view(), gLineNumber, gCodesFull);
  if (earlier != 0) {
    BeginFinding(gLineNumber);
    Say(texts::kRouteCode);
    SayQuoted(entry.code.view());
    Say(texts::kSameAsLine);
    SayNumber(earlier);
    Say(texts::kSameRoute);
    EndMessage();
  } else if (gCodesFull && !was_full) {
    BeginNote(gLineNumber);
    Say(texts::kCodesNotChecked);
    EndMessage();
  }
  ClosePending(false);
  gPending.open = true;
  gPending.line = gLineNumber;
  gPending.start_index = gNextIndex;
  gPending.code = entry.code;
}

// The start of "値「70000」は 16 ビットに収まらず、4464 として書き込まれます。" and the like.
void SayWrapped(std::string_view what, const ShortText& token) {
  Say(what);
  SayQuoted(token.view());
  Say(texts::kWrapsTo);
}

void CheckData(ShortText& rest) {
  RouteData data;
  TakeRouteData(gToken, rest, data);
  switch (data.outcome) {
    case RouteDataOutcome::kZero:
    case RouteDataOutcome::kOne:
      gNextIndex += 1;
      break;
    case RouteDataOutcome::kTwo:
      gNextIndex += 2;
      break;
    case RouteDataOutcome::kIgnored:
      break;
  }
  ShortText extra;
  if (data.outcome == RouteDataOutcome::kZero) {
    NextToken(rest, extra);
    if (!extra.empty()) {
      BeginFinding(gLineNumber);
      Say(texts::kZeroRest);
      SayQuoted(extra.view());
      Say(texts::kZeroRestEnd);
      EndMessage();
    }
    return;
  }

  const ParsedInteger& first = data.value1;
  if (first.position != 0) {
    BeginFinding(gLineNumber);
    Say(texts::kValue);
    SayQuoted(gToken.view());
    Say(texts::kNoNumberLine);
    EndMessage();
    return;
  }
  if (first.written != first.value) {
    BeginFinding(gLineNumber);
    SayWrapped(texts::kValue, gToken);
    SayNumber(first.value);
    Say(first.value > 0 ? texts::kAsWritten : texts::kWrappedIgnored);
    Say(texts::kValueFix);
    EndMessage();
  } else if (first.value == 0) {
    BeginFinding(gLineNumber);
    Say(texts::kFirstZero);
    EndMessage();
  }
  if (first.value <= 0) return;

  const ParsedInteger& second = data.value2;
  if (data.second.empty()) {
    // One value, as written.
  } else if (second.position != 0) {
    BeginFinding(gLineNumber);
    Say(texts::kSecondValue);
    SayQuoted(data.second.view());
    Say(texts::kNoNumberSecond);
    SayNumber(first.value);
    Say(texts::kOnlyFirst);
    EndMessage();
  } else if (second.written != second.value) {
    BeginFinding(gLineNumber);
    SayWrapped(texts::kSecondValue, data.second);
    if (second.value > 0) {
      SayNumber(second.value);
      Say(texts::kAsWritten);
    } else if (second.value == 0) {
      Say(texts::kWrappedZero);
      SayNumber(first.value);
      Say(texts::kOnlyFirst);
    } else {
      SayNumber(second.value);
      Say(texts::kWrappedIgnored);
    }
    Say(texts::kValueFix);
    EndMessage();
  } else if (second.value == 0) {
    BeginFinding(gLineNumber);
    Say(texts::kSecondZero);
    SayNumber(first.value);
    Say(texts::kOnlyFirst);
    EndMessage();
  } else if (second.value < 0) {
    BeginFinding(gLineNumber);
    Say(texts::kSecondValue);
    SayQuoted(data.second.view());
    Say(texts::kNegativeSecond);
    Say(texts::kValueFix);
    EndMessage();
  }
  if (data.outcome == RouteDataOutcome::kIgnored) return;
  NextToken(rest, extra);
  if (!extra.empty()) {
    BeginFinding(gLineNumber);
    Say(texts::kThirdValue);
    SayQuoted(extra.view());
    Say(texts::kThirdValueEnd);
    EndMessage();
  }
}

// One line as routepak takes it: classified by the first byte of its first token.
void CheckLine() {
  bool empty_line = gLine.empty();
  ShortText rest = gLine;
  NextToken(rest, gToken);
  switch (ClassifyRouteLine(gToken)) {
    case RouteLineClass::kComment:
      break;
    case RouteLineClass::kEntry:
      CheckEntry(rest);
      break;
    case RouteLineClass::kData:
      CheckData(rest);
      break;
    case RouteLineClass::kUnrecognised:
      if (!empty_line) CheckUnrecognised();
      break;
  }
}

}  // namespace

void RunRoutechk() {
  gSource = TextStream{};
  AnswerHelpOrVersion(texts::kRoutechkTitle, texts::kVersion, texts::kRoutechkUsage);
  WriteBanner(texts::kRoutechkTitle, texts::kVersion, {kUnit, kSiteBannerTitle});

  if (ArgumentCount() < 1) {
    WriteErrorLine(texts::kInputFile, texts::kPleaseSpecify, {kUnit, kSiteNoArgument});
    StopProcess(1);
  }
  gSourceName = Argument(1);
  if (!FileExists(gSourceName.view())) {
    WriteErrorLine(texts::kInputFile, texts::kNotFound, {kUnit, kSiteNotFound});
    StopProcess(1);
  }

  SourceEncoding encoding = ScanSourceEncoding(gSourceName.view(), {kUnit, kSiteScanOpen},
                                               {kUnit, kSiteScanRead}, {kUnit, kSiteScanClose});
  OpenTextForReading(gSource, gSourceName.view());
  Check(kSiteOpenSource);
  StartReport(gSourceName.view(), {kUnit, kSiteReport});
  ClearCodes(gCodes);
  gCodesFull = false;
  gPending = PendingEntry{};
  gFacts = LineFacts{};
  gNextIndex = 1;
  gLineNumber = 1;
  for (;;) {
    bool at_end = AtEndOfText(gSource);
    Check(kSiteAtEnd);
    if (at_end) break;
    ReadTextLine(gSource, gLine, gFacts);
    Check(kSiteReadLine);
    CheckSourceText(gLineNumber, gLine, gFacts, encoding);
    CheckLine();
    ++gLineNumber;
  }
  ClosePending(true);
  CheckEndMarker(gSource, gLineNumber - 1, gFacts, {kUnit, kSiteEndMarker});
  CloseText(gSource);
  Check(kSiteCloseSource);
  StopProcess(FinishReport({kUnit, kSiteClosingLine}));
}
