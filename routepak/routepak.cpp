#include "routepak/routepak.h"

#include <cstdint>

#include "common/io.h"
#include "common/texts.h"
#include "formats/route_files.h"
#include "formats/route_listing.h"
#include "formats/route_source.h"
#include "frame/prologue.h"
#include "frame/source.h"
#include "frame/tool.h"
#include "frame/units.h"
#include "frame/words.h"
#include "text/numbers.h"
#include "text/routines.h"

namespace {

// Where each check stands, for the run-time error report ("0002:SSSS").
constexpr std::uint16_t kUnit = unit::kRoutepak;
enum Site : std::uint16_t {
  kSiteBannerTitle = 1,
  kSiteBannerVersion = 2,  // checked by WriteBanner, behind the title
  kSiteNoArgument = 3,
  kSiteNotFound = 4,
  kSiteSameFile = 5,
  kSiteCreateListing = 6,
  kSiteCreateData = 7,
  kSiteOpenSource = 8,
  kSiteAtEnd = 9,
  kSiteReadLine = 10,
  kSiteWriteZero = 11,
  kSiteWriteTwo = 12,
  kSiteWriteOne = 13,
  kSiteWriteEntry = 14,
  kSiteWarning = 15,
  kSiteCloseSource = 16,
  kSiteCloseListing = 17,
  kSiteCloseData = 18,
  kSiteIndexTooLarge = 19,
  kSiteSameOutputs = 20,
  kSiteJudgeOpen = 21,
  kSiteJudgeRead = 22,
  // 23: the judging pass's close, before the source was read through one handle
  kSiteSourceNote = 24,
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

const ToolDescription kRoutepak{
    kUnit,
    texts::kRoutepakTitle,
    texts::kVersion,
    texts::kRoutepakUsage,
    texts::kRoutepakUsageEnglish,
    {texts::kInputFile, texts::kPleaseSpecify},
    {texts::kInputFile, texts::kNotFound},
    {kSiteBannerTitle, kSiteNoArgument, kSiteNotFound},
    true,
};

// One run of routepak: its files (all closed when the run starts), the current line and
// token, and two counters. Made anew for every run.
class RoutepakRun {
 public:
  [[noreturn]] void Run() {
    source_name_ = RunPrologue(kRoutepak);

    PathText directory = DirectoryOf(source_name_.view());
    PathText listing_path = Join<kPathCapacity>(directory.view(), kRouteListingName);
    PathText data_path = Join<kPathCapacity>(directory.view(), kRouteDataName);
    NoteWriter("routepak", texts::kGiveRouteSource);
    PreparedSource prepared =
        PrepareSource(source_, source_name_.view(), {listing_path.view(), data_path.view()},
                      {{kUnit, kSiteSameFile},
                       {kUnit, kSiteJudgeOpen},
                       {kUnit, kSiteJudgeRead},
                       {kUnit, kSiteSourceNote}});
    bool noted = prepared.noted;
    bool follow = prepared.follow;

    // Both questions come before either file is created, so a "no" leaves both as they were.
    ConfirmedOutputs confirmed =
        ConfirmOutputs({listing_path.view(), data_path.view()}, {kUnit, kSiteSameOutputs});
    CreateText(listing_, listing_path.view(), confirmed.fresh[0]);
    Check(kSiteCreateListing);
    CreateRecordFile(data_, data_path.view(), kRouteValueSize, confirmed.fresh[1]);
    Check(kSiteCreateData);
    // The listing's start indexes point into the data: the data goes to the disk first.
    WriteBeforeOtherOutputs(data_);
    // The source is read from its start through the handle it was judged through.
    RewindText(source_, prepared.bytes);
    Check(kSiteOpenSource);

    next_index_ = 1;
    line_number_ = 1;
    for (;;) {
      bool at_end = AtEndOfText(source_);
      Check(kSiteAtEnd);
      if (follow) FollowSource(source_, source_name_.view(), &noted, {kUnit, kSiteSourceNote});
      if (at_end) break;
      // The line as a view, mostly into the source's buffer: it is taken apart before
      // the source is read again.
      rest_ = ReadTextLineInPlace(source_, line_);
      Check(kSiteReadLine);
      if (follow) FollowSource(source_, source_name_.view(), &noted, {kUnit, kSiteSourceNote});
      bool empty_line = rest_.empty();
      token_ = NextToken(rest_);
      switch (ClassifyRouteLine(token_)) {
        case RouteLineClass::kComment:
          break;
        case RouteLineClass::kEntry:
          HandleRouteEntry(empty_line);
          break;
        case RouteLineClass::kData:
          HandleDataLine(empty_line);
          break;
        case RouteLineClass::kUnrecognised:
          Warn(empty_line);
          break;
      }
      ++line_number_;
    }

    CloseAll();
    // On a terminal the end gives the checker's command that tells why lines were ignored.
    if (warned_) NoteChecker("routechk", source_name_.view());
    StopProcess(0);
  }

 private:
  // "<prefix><source>: line No.<number in 5>: <ending>" on the error channel.
  void WriteLineMessage(std::string_view prefix, std::string_view ending, Site site) {
    WriteText(gErrorChannel, prefix);
    WriteHostText(gErrorChannel, source_name_.view());
    WriteText(gErrorChannel, texts::kLineNo);
    WriteText(gErrorChannel, FormatInteger(line_number_, 5).view());
    WriteText(gErrorChannel, ending);
    WriteLineEnd(gErrorChannel);
    Check(site);
  }

  void Warn(bool empty_line) {
    if (empty_line) return;
    WriteLineMessage(texts::kWarning, texts::kIgnored, kSiteWarning);
    warned_ = true;
  }

  void CloseAll() {
    CloseText(source_);
    Check(kSiteCloseSource);
    CloseText(listing_);
    Check(kSiteCloseListing);
    CloseRecordFile(data_);
    Check(kSiteCloseData);
  }

  void AppendValue(std::int16_t value) {
    RouteValueBytes record;
    EncodeRouteValue(value, record);
    WriteRecord(data_, record);
    ++next_index_;
  }

  // The two values of a line, one record each, handed on in one call.
  void AppendTwoValues(std::int16_t first, std::int16_t second) {
    RouteValueBytes records[2];
    EncodeRouteValue(first, records[0]);
    EncodeRouteValue(second, records[1]);
    WriteRecords(data_, records[0], 2);
    next_index_ += 2;
  }

  // The line after the "#" token: code, name and kind.
  void HandleRouteEntry(bool empty_line) {
    RouteEntry entry;
    RouteEntryTokens tokens;
    TakeRouteEntry(rest_, entry, tokens);
    std::int64_t start_index = next_index_;
    if (entry.name.empty() || entry.code.empty()) {
      Warn(empty_line);
      return;
    }
    if (start_index > kLargestStartIndex) {
      // The listing cannot point past this value: end with what is complete so far.
      CloseAll();
      NoteChecker("routechk", source_name_.view());
      WriteLineMessage(texts::kError, texts::kIndexTooLarge, kSiteIndexTooLarge);
      StopProcess(1);
    }
    // The fixed-width line composed whole (kind at most 255, start index at most 32767:
    // neither outgrows its field), CR LF behind it.
    char line[kListingLineSize + 20];
    char* at =
        FormatListingLine(line, entry.code.view(), entry.name.view(), entry.kind, start_index);
    WriteLine(listing_, line, static_cast<std::size_t>(at - line));
    Check(kSiteWriteEntry);
  }

  // A line starting with a digit: one or two values, or the single "0".
  void HandleDataLine(bool empty_line) {
    RouteData data;
    TakeRouteData(token_, rest_, data);
    switch (data.outcome) {
      case RouteDataOutcome::kZero:
        AppendValue(0);
        Check(kSiteWriteZero);
        break;
      case RouteDataOutcome::kTwo:
        AppendTwoValues(data.value1.value, data.value2.value);
        Check(kSiteWriteTwo);
        break;
      case RouteDataOutcome::kOne:
        AppendValue(data.value1.value);
        Check(kSiteWriteOne);
        break;
      case RouteDataOutcome::kIgnored:
        Warn(empty_line);
        break;
    }
  }

  TextStream source_;
  TextStream listing_;
  RecordFile data_;
  PathText source_name_;
  ShortText line_;         // holds the line where it does not lie whole in the buffer
  std::string_view rest_;  // what is left of the line behind the tokens taken
  std::string_view token_;  // the line's first token, a view as rest_ is
  std::int64_t next_index_ = 1;
  std::int64_t line_number_ = 1;
  bool warned_ = false;  // a warning was written
};

}  // namespace

void RunRoutepak() {
  RoutepakRun run;
  run.Run();
}
