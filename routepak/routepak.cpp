#include "routepak/routepak.h"

#include <cstdint>

#include "common/io.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/texts.h"
#include "frame/prologue.h"
#include "routepak/route_source.h"

namespace {

// Where each check stands, for the run-time error report ("0002:SSSS").
constexpr std::uint16_t kUnit = 2;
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
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

constexpr std::uint16_t kValueSize = 2;

// The run's state: its files, the current line and token, and two counters.
TextStream gSource;
TextStream gListing;
RecordFile gData;
PathText gSourceName;
ShortText gLine;
ShortText gToken;
std::int64_t gNextIndex = 1;
std::int64_t gLineNumber = 1;

// "<prefix><source>: line No.<number in 5>: <ending>" on the error channel.
void WriteLineMessage(std::string_view prefix, std::string_view ending, Site site) {
  WriteText(gErrorChannel, prefix);
  WriteHostText(gErrorChannel, gSourceName.view());
  WriteText(gErrorChannel, texts::kLineNo);
  WriteText(gErrorChannel, FormatInteger(gLineNumber, 5).view());
  WriteText(gErrorChannel, ending);
  WriteLineEnd(gErrorChannel);
  Check(site);
}

void Warn(bool empty_line) {
  if (!empty_line) WriteLineMessage(texts::kWarning, texts::kIgnored, kSiteWarning);
}

void CloseAll() {
  CloseText(gSource);
  Check(kSiteCloseSource);
  CloseText(gListing);
  Check(kSiteCloseListing);
  CloseRecordFile(gData);
  Check(kSiteCloseData);
}

void AppendValue(std::int16_t value) {
  std::uint16_t bits = static_cast<std::uint16_t>(value);
  unsigned char record[kValueSize] = {static_cast<unsigned char>(bits & 0xFF),
                                      static_cast<unsigned char>(bits >> 8)};
  WriteRecord(gData, record);
  ++gNextIndex;
}

// The line after the "#" token: code, name and kind.
void HandleRouteEntry(bool empty_line) {
  RouteEntry entry;
  RouteEntryTokens tokens;
  TakeRouteEntry(gLine, entry, tokens);
  std::int64_t start_index = gNextIndex;
  if (entry.name.empty() || entry.code.empty()) {
    Warn(empty_line);
    return;
  }
  if (start_index > kLargestStartIndex) {
    // The listing cannot point past this value: end with what is complete so far.
    CloseAll();
    WriteLineMessage(texts::kError, texts::kIndexTooLarge, kSiteIndexTooLarge);
    StopProcess(1);
  }
  WriteText(gListing, PadField(entry.code.view(), 11).view());
  WriteText(gListing, PadField(entry.name.view(), 16).view());
  WriteText(gListing, FormatInteger(entry.kind, 4).view());
  WriteText(gListing, FormatInteger(start_index, 6).view());
  WriteLineEnd(gListing);
  Check(kSiteWriteEntry);
}

// A line starting with a digit: one or two values, or the single "0".
void HandleDataLine(bool empty_line) {
  RouteData data;
  TakeRouteData(gToken, gLine, data);
  switch (data.outcome) {
    case RouteDataOutcome::kZero:
      AppendValue(0);
      Check(kSiteWriteZero);
      break;
    case RouteDataOutcome::kTwo:
      AppendValue(data.value1.value);
      AppendValue(data.value2.value);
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

}  // namespace

void RunRoutepak() {
  // The run's files start closed, whatever an earlier run in the same process left
  // open when it was stopped: opening one never closes a handle that run held.
  gSource = TextStream{};
  gListing = TextStream{};
  gData = RecordFile{};
  AnswerHelpOrVersion(texts::kRoutepakTitle, texts::kVersion, texts::kRoutepakUsage);
  WriteBanner(texts::kRoutepakTitle, texts::kVersion, {kUnit, kSiteBannerTitle});

  if (ArgumentCount() < 1) {
    WriteErrorLine(texts::kInputFile, texts::kPleaseSpecify, {kUnit, kSiteNoArgument});
    StopProcess(1);
  }
  gSourceName = Argument(1);
  if (!FileExists(gSourceName.view())) {
    WriteErrorLine(texts::kInputFile, texts::kNotFound, {kUnit, kSiteNotFound});
    StopProcess(1);
  }

  PathText directory = DirectoryOf(gSourceName.view());
  PathText listing_path = Join<kPathCapacity>(directory.view(), "TEVO_USD.RT");
  PathText data_path = Join<kPathCapacity>(directory.view(), "TEVO_URT.DAT");
  // Writing an output that is the source itself would destroy the source unread.
  for (const PathText* output : {&listing_path, &data_path}) {
    if (SameFile(gSourceName.view(), output->view())) {
      WriteHostErrorLine(output->view(), texts::kSameAsInput, {kUnit, kSiteSameFile});
      StopProcess(1);
    }
  }

  // Both questions come before either file is created, so a "no" leaves both as they were.
  ConfirmOverwrite(listing_path.view());
  ConfirmOverwrite(data_path.view());
  CreateText(gListing, listing_path.view());
  Check(kSiteCreateListing);
  CreateRecordFile(gData, data_path.view(), kValueSize);
  Check(kSiteCreateData);
  OpenTextForReading(gSource, gSourceName.view());
  Check(kSiteOpenSource);

  gNextIndex = 1;
  gLineNumber = 1;
  for (;;) {
    bool at_end = AtEndOfText(gSource);
    Check(kSiteAtEnd);
    if (at_end) break;
    ReadTextLine(gSource, gLine);
    Check(kSiteReadLine);
    bool empty_line = gLine.empty();
    NextToken(gLine, gToken);
    switch (ClassifyRouteLine(gToken)) {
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
    ++gLineNumber;
  }

  CloseAll();
  StopProcess(0);
}
