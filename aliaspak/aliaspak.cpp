#include "aliaspak/aliaspak.h"

#include <cstdint>

#include "aliaspak/alias_record.h"
#include "aliaspak/alias_source.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/texts.h"
#include "frame/prologue.h"

namespace {

// Where each check stands, for the run-time error report ("0003:SSSS").
constexpr std::uint16_t kUnit = 3;
enum Site : std::uint16_t {
  kSiteBannerTitle = 1,
  kSiteBannerVersion = 2,  // checked by WriteBanner, behind the title
  kSiteNoArgument = 3,
  kSiteNotFound = 4,
  kSiteSameFile = 5,
  kSiteCreateTable = 6,
  kSiteOpenSource = 7,
  kSiteWritePlaceholder = 8,
  kSiteAtEnd = 9,
  kSiteReadLine = 10,
  kSiteWriteAlias = 11,
  kSiteAnnounceStation = 12,
  kSiteAnnounceReading = 13,
  kSiteSeekHeader = 14,
  kSiteWriteHeader = 15,
  kSiteCloseSource = 16,
  kSiteCloseTable = 17,
  kSiteSummaryWritten = 18,
  kSiteSummaryCount = 19,
  kSiteTooManyStationAliases = 20,
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

enum class Section : std::uint8_t { kStationAliases, kReadingEntries };

// The run's state: its two files, the current line, one record reused for
// every line and the header, the section and the station alias count.
TextStream gSource;
RecordFile gTable;
PathText gSourceName;
PathText gTablePath;
ShortText gLine;
AliasRecord gRecord;
AliasRecordBytes gRecordBytes;
Section gSection = Section::kStationAliases;
std::int64_t gStationAliasCount = 0;

void WriteAliasRecord() {
  EncodeAliasRecord(gRecord, gRecordBytes);
  WriteRecord(gTable, gRecordBytes);
}

void CloseAll() {
  CloseText(gSource);
  Check(kSiteCloseSource);
  CloseRecordFile(gTable);
  Check(kSiteCloseTable);
}

// The name in its 14-byte column, then "を" and the two pieces of the announcement.
void Announce(std::string_view what, std::string_view ending, Site site) {
  WriteText(gStandardOutput, PadField(gRecord.name.view(), kAliasNameCapacity).view());
  WriteText(gStandardOutput, texts::kParticleWo);
  WriteText(gStandardOutput, what);
  WriteText(gStandardOutput, ending);
  WriteLineEnd(gStandardOutput);
  Check(site);
}

// One source line: code, name, kind and number; a line without a code or a name is a
// section break, which ends the station aliases for good and writes nothing.
void CompileLine() {
  ClearAliasRecord(gRecord);
  ReadTextLine(gSource, gLine);
  Check(kSiteReadLine);
  AliasLineTokens tokens;
  if (!TakeAliasLine(gLine, gRecord, tokens)) {
    gSection = Section::kReadingEntries;
    return;
  }
  if (gSection == Section::kStationAliases && gStationAliasCount == kMostStationAliases) {
    // One more would not fit the header's count. The table keeps its placeholder
    // header (count 0), the mark of a run that did not finish.
    CloseAll();
    WriteErrorLine(texts::kError, texts::kTooManyStationAliases,
                   {kUnit, kSiteTooManyStationAliases});
    StopProcess(1);
  }
  WriteAliasRecord();
  Check(kSiteWriteAlias);
  if (gSection == Section::kStationAliases) {
    Announce(texts::kStationAlias, texts::kRegisteredAs, kSiteAnnounceStation);
    ++gStationAliasCount;
  } else {
    Announce(texts::kRouteData, texts::kRegisteredAsReading, kSiteAnnounceReading);
  }
}

}  // namespace

void RunAliaspak() {
  // The run's files start closed, whatever an earlier run in the same process left
  // open when it was stopped: opening one never closes a handle that run held.
  gSource = TextStream{};
  gTable = RecordFile{};
  AnswerHelpOrVersion(texts::kAliaspakTitle, texts::kVersion, texts::kAliaspakUsage);
  WriteBanner(texts::kAliaspakTitle, texts::kVersion, {kUnit, kSiteBannerTitle});

  if (ArgumentCount() < 1) {
    WriteErrorLine(texts::kInputFile, texts::kPleaseSpecify, {kUnit, kSiteNoArgument});
    StopProcess(1);
  }
  gSourceName = Argument(1);
  if (!FileExists(gSourceName.view())) {
    WriteHostErrorLine(gSourceName.view(), texts::kSpaceNotFound, {kUnit, kSiteNotFound});
    StopProcess(1);
  }

  gTablePath = Join<kPathCapacity>(DirectoryOf(gSourceName.view()).view(), "TEVO_USD.DAT");
  // Creating the table over the source would destroy the source unread.
  if (SameFile(gSourceName.view(), gTablePath.view())) {
    WriteHostErrorLine(gTablePath.view(), texts::kSameAsInput, {kUnit, kSiteSameFile});
    StopProcess(1);
  }

  // The question comes before the table is created, so a "no" leaves it as it was.
  ConfirmOverwrite(gTablePath.view());
  CreateRecordFile(gTable, gTablePath.view(), kAliasRecordSize);
  Check(kSiteCreateTable);
  OpenTextForReading(gSource, gSourceName.view());
  Check(kSiteOpenSource);

  // Record 0 holds a placeholder (count 0) until the whole source is compiled.
  gSection = Section::kStationAliases;
  ClearAliasRecord(gRecord);
  WriteAliasRecord();
  Check(kSiteWritePlaceholder);
  gStationAliasCount = 0;
  for (;;) {
    bool at_end = AtEndOfText(gSource);
    Check(kSiteAtEnd);
    if (at_end) break;
    CompileLine();
  }

  SeekRecord(gTable, 0);
  Check(kSiteSeekHeader);
  ClearAliasRecord(gRecord);
  gRecord.number = static_cast<std::int16_t>(gStationAliasCount);  // at most 32767
  WriteAliasRecord();
  Check(kSiteWriteHeader);
  CloseAll();

  WriteHostText(gStandardOutput, gTablePath.view());
  WriteText(gStandardOutput, texts::kWritten);
  WriteLineEnd(gStandardOutput);
  Check(kSiteSummaryWritten);
  WriteText(gStandardOutput, texts::kStationAlias);
  WriteText(gStandardOutput, texts::kCountIs);
  WriteText(gStandardOutput, FormatInteger(gStationAliasCount, 0).view());
  WriteText(gStandardOutput, texts::kCountEnd);
  WriteLineEnd(gStandardOutput);
  Check(kSiteSummaryCount);
  StopProcess(0);
}
