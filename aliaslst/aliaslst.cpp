#include "aliaslst/aliaslst.h"

#include <cstdint>

#include "common/io.h"
#include "common/texts.h"
#include "formats/alias_record.h"
#include "frame/prologue.h"
#include "frame/tool.h"
#include "frame/units.h"
#include "text/numbers.h"
#include "text/routines.h"

namespace {

// Where each check stands, for the run-time error report ("0004:SSSS").
constexpr std::uint16_t kUnit = unit::kAliaslst;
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

const ToolDescription kAliaslst{
    kUnit,
    texts::kAliaslstTitle,
    texts::kVersionAlpha,
    texts::kAliaslstUsage,
    texts::kAliaslstUsageEnglish,
    {texts::kSpecifyFileName, {}},
    {texts::kFileNotFound, {}},
    {kSiteBannerTitle, kSiteNoArgument, kSiteNotFound},
};

constexpr char kTab = 0x09;

// One run of aliaslst: the table (closed when the run starts), one record, and the
// count of whole records with the running number, both wide enough for a file of any
// size. Made anew for every run.
class AliaslstRun {
 public:
  [[noreturn]] void Run() {
    table_name_ = RunPrologue(kAliaslst);

    // Read access only: listing never changes the table, and a read-only table lists.
    OpenRecordFileForReading(table_, table_name_.view(), kAliasRecordSize);
    Check(kSiteOpenTable);
    // A partial record at the end is not counted, so it is neither read nor listed.
    record_count_ = RecordCount(table_);
    Check(kSiteRecordCount);
    // The records follow one another from record 0: line k shows record k - 1.
    for (running_number_ = 1; running_number_ <= record_count_; ++running_number_) {
      ReadRecord(table_, record_bytes_);
      Check(kSiteReadRecord);
      DecodeAliasRecord(record_bytes_, record_);
      WriteListingLine();
    }
    CloseRecordFile(table_);
    Check(kSiteCloseTable);
    StopProcess(0);
  }

 private:
  // code (9 bytes) TAB name (14 bytes) TAB kind (3) TAB number (5, or 6 below -9999),
  // composed whole and written in one call.
  void WriteListingLine() {
    char line[64];  // 35 bytes at most, room for any number's digits
    char* at = PadInto(line, record_.code.view(), kAliasCodeCapacity);
    std::size_t code_end = static_cast<std::size_t>(at - line);
    *at++ = kTab;
    at = PadInto(at, record_.name.view(), kAliasNameCapacity);
    std::size_t name_end = static_cast<std::size_t>(at - line);
    *at++ = kTab;
    at = FormatIntegerInto(at, record_.kind, 3);
    *at++ = kTab;
    at = FormatIntegerInto(at, record_.number, 5);
    // The code and the name are fields: a kanji cut at either's end is shown alone.
    const std::size_t fields[] = {code_end, name_end};
    WriteLine(gStandardOutput, line, static_cast<std::size_t>(at - line), fields);
    Check(kSiteListingLine);
  }

  RecordFile table_;
  PathText table_name_;
  AliasRecord record_;
  AliasRecordBytes record_bytes_ = {};
  std::int64_t record_count_ = 0;
  std::int64_t running_number_ = 0;
};

}  // namespace

void RunAliaslst() {
  AliaslstRun run;
  run.Run();
}
