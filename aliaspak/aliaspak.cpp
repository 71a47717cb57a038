#include "aliaspak/aliaspak.h"

#include <cstdint>
#include <cstring>

#include "common/io.h"
#include "common/texts.h"
#include "formats/alias_record.h"
#include "formats/alias_source.h"
#include "frame/prologue.h"
#include "frame/source.h"
#include "frame/tool.h"
#include "frame/units.h"
#include "frame/words.h"
#include "text/bytes.h"
#include "text/numbers.h"
#include "text/routines.h"

namespace {

// Where each check stands, for the run-time error report ("0003:SSSS").
constexpr std::uint16_t kUnit = unit::kAliaspak;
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
  kSiteJudgeOpen = 21,
  kSiteJudgeRead = 22,
  // 23: the judging pass's close, before the source was read through one handle
  kSiteSourceNote = 24,
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

const ToolDescription kAliaspak{
    kUnit,
    texts::kAliaspakTitle,
    texts::kVersion,
    texts::kAliaspakUsage,
    texts::kAliaspakUsageEnglish,
    {texts::kInputFile, texts::kPleaseSpecify},
    {{}, texts::kSpaceNotFound, true},
    {kSiteBannerTitle, kSiteNoArgument, kSiteNotFound},
    true,
};

enum class Section : std::uint8_t { kStationAliases, kReadingEntries };

// One run of aliaspak: its two files (both closed when the run starts), the current
// line, one record reused for every line and the header, the section and the station
// alias count. Made anew for every run.
class AliaspakRun {
 public:
  [[noreturn]] void Run() {
    source_name_ = RunPrologue(kAliaspak);

    table_path_ = Join<kPathCapacity>(DirectoryOf(source_name_.view()).view(), kAliasTableName);
    NoteWriter("aliaspak", texts::kGiveAliasSource);
    PreparedSource prepared = PrepareSource(source_, source_name_.view(), {table_path_.view()},
                                            {{kUnit, kSiteSameFile},
                                             {kUnit, kSiteJudgeOpen},
                                             {kUnit, kSiteJudgeRead},
                                             {kUnit, kSiteSourceNote}});
    noted_ = prepared.noted;
    follow_ = prepared.follow;

    // The question comes before the table is created, so a "no" leaves it as it was.
    // One output: it cannot be one file with another, so the site is never used.
    ConfirmedOutputs confirmed = ConfirmOutputs({table_path_.view()}, {kUnit, kSiteSameFile});
    CreateRecordFile(table_, table_path_.view(), kAliasRecordSize, confirmed.fresh[0]);
    Check(kSiteCreateTable);
    // The source is read from its start through the handle it was judged through.
    RewindText(source_, prepared.bytes);
    Check(kSiteOpenSource);

    // Record 0 holds a placeholder (count 0) until the whole source is compiled.
    section_ = Section::kStationAliases;
    ClearAliasRecord(record_);
    WriteAliasRecord();
    Check(kSiteWritePlaceholder);
    station_alias_count_ = 0;
    for (;;) {
      bool at_end = AtEndOfText(source_);
      Check(kSiteAtEnd);
      if (follow_) FollowSource(source_, source_name_.view(), &noted_, {kUnit, kSiteSourceNote});
      if (at_end) break;
      CompileLine();
    }

    SeekRecord(table_, 0);
    Check(kSiteSeekHeader);
    ClearAliasRecord(record_);
    record_.number = static_cast<std::int16_t>(station_alias_count_);  // at most 32767
    WriteAliasRecord();
    Check(kSiteWriteHeader);
    CloseAll();

    WriteHostText(gStandardOutput, table_path_.view());
    WriteText(gStandardOutput, texts::kWritten);
    WriteLineEnd(gStandardOutput);
    Check(kSiteSummaryWritten);
    WriteText(gStandardOutput, texts::kStationAlias);
    WriteText(gStandardOutput, texts::kCountIs);
    WriteText(gStandardOutput, FormatInteger(station_alias_count_, 0).view());
    WriteText(gStandardOutput, texts::kCountEnd);
    WriteLineEnd(gStandardOutput);
    Check(kSiteSummaryCount);
    StopProcess(0);
  }

 private:
  void WriteAliasRecord() {
    EncodeAliasRecord(record_, record_bytes_);
    WriteRecord(table_, record_bytes_);
  }

  void CloseAll() {
    CloseText(source_);
    Check(kSiteCloseSource);
    CloseRecordFile(table_);
    Check(kSiteCloseTable);
  }

  // The name in its 14-byte column (a field: a kanji cut at its end never takes the
  // first byte of "を"), then `rest`: "を" and the two pieces of the announcement
  // (AnnouncementRest), composed whole and written in one call.
  void Announce(const ShortText& rest, Site site) {
    char line[kAliasNameCapacity + kShortCapacity];
    char* at = PadInto(line, record_.name.view(), kAliasNameCapacity);
    const std::size_t fields[] = {static_cast<std::size_t>(at - line)};
    CopyBytes(at, rest.data(), rest.size());
    at += rest.size();
    WriteLine(gStandardOutput, line, static_cast<std::size_t>(at - line), fields);
    Check(site);
  }

  // What follows the name in an announcement: "を", `what` and `ending`, joined once.
  static ShortText AnnouncementRest(std::string_view what, std::string_view ending) {
    ShortText rest(texts::kParticleWo);
    rest.Append(what);
    rest.Append(ending);
    return rest;
  }

  // One source line: code, name, kind and number; a line without a code or a name is a
  // section break, which ends the station aliases for good and writes nothing.
  void CompileLine() {
    ClearAliasRecord(record_);
    // The line as a view, mostly into the source's buffer, taken apart before the
    // source is read again.
    std::string_view rest = ReadTextLineInPlace(source_, line_);
    Check(kSiteReadLine);
    if (follow_) FollowSource(source_, source_name_.view(), &noted_, {kUnit, kSiteSourceNote});
    if (!TakeAliasRecord(rest, record_)) {
      section_ = Section::kReadingEntries;
      return;
    }
    if (section_ == Section::kStationAliases && station_alias_count_ == kMostStationAliases) {
      // One more would not fit the header's count. The table keeps its placeholder
      // header (count 0), the mark of a run that did not finish.
      CloseAll();
      NoteChecker("aliaschk", source_name_.view());
      WriteErrorLine(texts::kError, texts::kTooManyStationAliases,
                     {kUnit, kSiteTooManyStationAliases});
      StopProcess(1);
    }
    WriteAliasRecord();
    Check(kSiteWriteAlias);
    if (section_ == Section::kStationAliases) {
      Announce(station_rest_, kSiteAnnounceStation);
      ++station_alias_count_;
    } else {
      Announce(reading_rest_, kSiteAnnounceReading);
    }
  }

  TextStream source_;
  RecordFile table_;
  PathText source_name_;
  PathText table_path_;
  ShortText line_;  // holds the line where it does not lie whole in the buffer
  AliasRecord record_;
  AliasRecordBytes record_bytes_ = {};
  Section section_ = Section::kStationAliases;
  std::int64_t station_alias_count_ = 0;
  const ShortText station_rest_ = AnnouncementRest(texts::kStationAlias, texts::kRegisteredAs);
  const ShortText reading_rest_ = AnnouncementRest(texts::kRouteData, texts::kRegisteredAsReading);
  bool noted_ = false;   // the note that the source is read as UTF-8 was written
  bool follow_ = false;  // the source may convert: notes and faults are followed
};

}  // namespace

void RunAliaspak() {
  AliaspakRun run;
  run.Run();
}
