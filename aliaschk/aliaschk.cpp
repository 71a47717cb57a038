#include "aliaschk/aliaschk.h"

#include <cstdint>

#include "aliaspak/alias_record.h"
#include "aliaspak/alias_source.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/source_check.h"
#include "common/texts.h"
#include "frame/prologue.h"

namespace {

// Where each check stands, for the run-time error report ("0007:SSSS").
constexpr std::uint16_t kUnit = 7;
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

enum class Section : std::uint8_t { kStationAliases, kReadingEntries };

// The run's state: the source, the current line with its facts, the record aliaspak
// would write, the section and the station alias count, and the codes of the section.
TextStream gSource;
PathText gSourceName;
ShortText gLine;
LineFacts gFacts;
AliasRecord gRecord;
Section gSection = Section::kStationAliases;
std::int64_t gStationAliasCount = 0;
std::int64_t gLineNumber = 1;
CodeTable gCodes;
bool gCodesFull = false;

void CheckBreak(const AliasLineTokens& tokens) {
  bool first_break = gSection == Section::kStationAliases;
  gSection = Section::kReadingEntries;
  if (first_break) {
    ClearCodes(gCodes);
    gCodesFull = false;
  }
  if (!tokens.code.empty()) {
    BeginFinding(gLineNumber);
    SayQuoted(tokens.code.view());
    Say(texts::kSingleToken);
    Say(first_break ? texts::kBreakStarts : texts::kBreakNoEffect);
    Say(texts::kSingleTokenFix);
    EndMessage();
  } else if (first_break) {
    BeginNote(gLineNumber);
    Say(texts::kReadingsFromHere);
    EndMessage();
  } else {
    BeginFinding(gLineNumber);
    Say(texts::kLaterBreak);
    EndMessage();
  }
}

// A kind or number token: no number, or a number that does not fit its field.
void CheckNumber(std::string_view what, const ShortText& token, const ParsedInteger& parsed,
                 std::int64_t low, std::int64_t high, std::string_view range, std::int64_t stored) {
  if (token.empty()) return;  // a missing token is 0, as the format has it
  if (parsed.position == 0 && parsed.written >= low && parsed.written <= high) return;
  BeginFinding(gLineNumber);
  Say(what);
  SayQuoted(token.view());
  if (parsed.position != 0) {
    Say(texts::kNoNumberStored);
  } else {
    Say(range);
    SayNumber(stored);
    Say(texts::kAsStored);
  }
  EndMessage();
}

void CheckRecord(const AliasLineTokens& tokens, ShortText& rest) {
  if (tokens.code.At(1) == ';') {
    BeginFinding(gLineNumber);
    Say(texts::kNoComments);
    SayKept(tokens.code.view(), kAliasCodeCapacity);
    Say(texts::kNameIs);
    SayKept(tokens.name.view(), kAliasNameCapacity);
    Say(texts::kBecomes);
    EndMessage();
  }
  if (tokens.code.size() > kAliasCodeCapacity) {
    BeginFinding(gLineNumber);
    Say(texts::kCode);
    SayQuoted(tokens.code.view());
    Say(texts::kOver9);
    SayNumber(static_cast<std::int64_t>(tokens.code.size()));
    Say(texts::kBytesClose);
    Say(texts::kKeep9Stored);
    SayKept(tokens.code.view(), kAliasCodeCapacity);
    Say(texts::kBecomes);
    EndMessage();
  }
  if (tokens.name.size() > kAliasNameCapacity) {
    BeginFinding(gLineNumber);
    Say(texts::kName);
    SayQuoted(tokens.name.view());
    Say(texts::kOver14);
    SayNumber(static_cast<std::int64_t>(tokens.name.size()));
    Say(texts::kBytesClose);
    Say(texts::kKeep14Stored);
    SayKept(tokens.name.view(), kAliasNameCapacity);
    Say(texts::kBecomes);
    Say(texts::kNameFix);
    EndMessage();
  }
  CheckNumber(texts::kKind, tokens.kind, tokens.kind_value, 0, 255, texts::kKindRange,
              gRecord.kind);
  CheckNumber(texts::kNumber, tokens.number, tokens.number_value, -32768, 32767,
              texts::kNumberRange, gRecord.number);
  ShortText extra;
  NextToken(rest, extra);
  if (!extra.empty()) {
    BeginFinding(gLineNumber);
    Say(texts::kAfterNumber);
    SayQuoted(extra.view());
    Say(texts::kIgnoredFrom);
    EndMessage();
  }
  bool station = gSection == Section::kStationAliases;
  bool was_full = gCodesFull;
  std::int64_t earlier = SeenCode(gCodes, gRecord.code.view(), gLineNumber, gCodesFull);
  if (earlier != 0) {
    BeginFinding(gLineNumber);
    Say(texts::kCode);
    SayQuoted(gRecord.code.view());
    Say(texts::kSameAsLine);
    SayNumber(earlier);
    Say(station ? texts::kSameStation : texts::kSameReading);
    EndMessage();
  } else if (gCodesFull && !was_full) {
    BeginNote(gLineNumber);
    Say(texts::kCodesNotChecked);
    EndMessage();
  }
  if (station) {
    if (gStationAliasCount == kMostStationAliases) {
      BeginFinding(gLineNumber);
      Say(texts::kTooManyStations);
      EndMessage();
    }
    ++gStationAliasCount;
  }
}

// One line as aliaspak takes it: four tokens into one record, or a section break.
void CheckLine() {
  ShortText rest = gLine;
  AliasLineTokens tokens;
  if (TakeAliasLine(rest, gRecord, tokens)) {
    CheckRecord(tokens, rest);
  } else {
    CheckBreak(tokens);
  }
}

}  // namespace

void RunAliaschk() {
  gSource = TextStream{};
  AnswerHelpOrVersion(texts::kAliaschkTitle, texts::kVersion, texts::kAliaschkUsage);
  WriteBanner(texts::kAliaschkTitle, texts::kVersion, {kUnit, kSiteBannerTitle});

  if (ArgumentCount() < 1) {
    WriteErrorLine(texts::kInputFile, texts::kPleaseSpecify, {kUnit, kSiteNoArgument});
    StopProcess(1);
  }
  gSourceName = Argument(1);
  if (!FileExists(gSourceName.view())) {
    WriteHostErrorLine(gSourceName.view(), texts::kSpaceNotFound, {kUnit, kSiteNotFound});
    StopProcess(1);
  }

  SourceEncoding encoding = ScanSourceEncoding(gSourceName.view(), {kUnit, kSiteScanOpen},
                                               {kUnit, kSiteScanRead}, {kUnit, kSiteScanClose});
  OpenTextForReading(gSource, gSourceName.view());
  Check(kSiteOpenSource);
  StartReport(gSourceName.view(), {kUnit, kSiteReport});
  ClearCodes(gCodes);
  gCodesFull = false;
  gSection = Section::kStationAliases;
  gStationAliasCount = 0;
  gFacts = LineFacts{};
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
  CheckEndMarker(gSource, gLineNumber - 1, gFacts, {kUnit, kSiteEndMarker});
  CloseText(gSource);
  Check(kSiteCloseSource);
  StopProcess(FinishReport({kUnit, kSiteClosingLine}));
}
