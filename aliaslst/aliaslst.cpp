#include "aliaslst/aliaslst.h"

#include <cstdint>

#include "aliaspak/alias_record.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/texts.h"
#include "frame/prologue.h"

namespace {

// Where each check stands, for the run-time error report ("0004:SSSS").
constexpr std::uint16_t kUnit = 4;
enum Site : std::uint16_t {
  kSiteBannerTitle = 1,
  kSiteBannerVersion = 2,  // checked by WriteBanner, behind the title
  kSiteNoArgument = 3,
  kSiteNotFound = 4,
  kSiteOpenTable = 5,
  kSiteRecordCount = 6,
  kSiteReadRecord = 7,
  kSiteListingLine = 8,
  kSiteCloseTable = 9,
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

constexpr unsigned char kTab = 0x09;

// The run's state: the table, one record, and the count of whole records with the
// running number, both wide enough for a file of any size.
RecordFile gTable;
PathText gTableName;
AliasRecord gRecord;
AliasRecordBytes gRecordBytes;
std::int64_t gRecordCount = 0;
std::int64_t gRunningNumber = 0;

// code (9 bytes) TAB name (14 bytes) TAB kind (3) TAB number (5, or 6 below -9999).
void WriteListingLine() {
  WriteText(gStandardOutput, PadField(gRecord.code.view(), kAliasCodeCapacity).view());
  WriteChar(gStandardOutput, kTab);
  WriteText(gStandardOutput, PadField(gRecord.name.view(), kAliasNameCapacity).view());
  WriteChar(gStandardOutput, kTab);
  WriteText(gStandardOutput, FormatInteger(gRecord.kind, 3).view());
  WriteChar(gStandardOutput, kTab);
  WriteText(gStandardOutput, FormatInteger(gRecord.number, 5).view());
  WriteLineEnd(gStandardOutput);
  Check(kSiteListingLine);
}

}  // namespace

void RunAliaslst() {
  // The table starts closed, whatever an earlier run in the same process left open
  // when it was stopped: opening it never closes a handle that run held.
  gTable = RecordFile{};
  AnswerHelpOrVersion(texts::kAliaslstTitle, texts::kVersionAlpha, texts::kAliaslstUsage);
  WriteBanner(texts::kAliaslstTitle, texts::kVersionAlpha, {kUnit, kSiteBannerTitle});

  gTableName = Argument(1);
  if (gTableName.empty()) {
    WriteErrorLine(texts::kSpecifyFileName, std::string_view(), {kUnit, kSiteNoArgument});
    StopProcess(1);
  }
  if (!FileExists(gTableName.view())) {
    WriteErrorLine(texts::kFileNotFound, std::string_view(), {kUnit, kSiteNotFound});
    StopProcess(1);
  }

  // Read access only: listing never changes the table, and a read-only table lists.
  OpenRecordFileForReading(gTable, gTableName.view(), kAliasRecordSize);
  Check(kSiteOpenTable);
  // A partial record at the end is not counted, so it is neither read nor listed.
  gRecordCount = RecordCount(gTable);
  Check(kSiteRecordCount);
  // The records follow one another from record 0: line k shows record k - 1.
  for (gRunningNumber = 1; gRunningNumber <= gRecordCount; ++gRunningNumber) {
    ReadRecord(gTable, gRecordBytes);
    Check(kSiteReadRecord);
    DecodeAliasRecord(gRecordBytes, gRecord);
    WriteListingLine();
  }
  CloseRecordFile(gTable);
  Check(kSiteCloseTable);
  StopProcess(0);
}
