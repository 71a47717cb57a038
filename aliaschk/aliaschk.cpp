#include "aliaschk/aliaschk.h"

#include <cstdint>
#include <string_view>

#include "aliaschk/alias_check.h"
#include "checker/driver.h"
#include "common/texts.h"
#include "formats/alias_record.h"
#include "formats/alias_source.h"
#include "frame/prologue.h"
#include "frame/units.h"

namespace {

// Where each check stands, for the run-time error report ("0007:SSSS"): sites 1 to 14,
// 19 and 20 the checker driver's (CheckerSites), 21 to 35 its file checks'
// (FileCheckSites).
constexpr std::uint16_t kUnit = unit::kAliaschk;

const CheckerTool kAliaschk{
    {kUnit,
     texts::kAliaschkTitle,
     texts::kVersion,
     texts::kAliaschkUsage,
     texts::kAliaschkUsageEnglish,
     {texts::kInputFile, texts::kPleaseSpecify},
     {{}, texts::kSpaceNotFound, true},
     {}},
    "aliaschk",
    'A',
};

// The codes seen so far: one table for the process, too large for a run's stack, and
// emptied (in constant time) when a run starts and at the first section break.
// Initialised as constants (constinit): zero bytes no start-up code has to write.
constinit CodeTable gCodeStorage;

// The table check, with the codes' storage of the process.
std::int64_t CheckTable(std::uint16_t unit, std::string_view name, const FileCheckSites& sites,
                        ReportSink& report, const FindingCodeSet& ignored) {
  return CheckAliasTable(unit, name, sites, gCodeStorage, report, ignored);
}

}  // namespace

void RunAliaschk() {
  AliasCheck check(gCodeStorage);
  RunChecker(kAliaschk, CheckerSites{}, "aliaspak", check,
             {FileKind::kAliasTable, CheckTable, texts::kAliaschkKnows, texts::kUseRoutechk});
}
