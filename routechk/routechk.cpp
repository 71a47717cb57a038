#include "routechk/routechk.h"

#include <cstdint>
#include <string_view>

#include "checker/driver.h"
#include "common/texts.h"
#include "frame/units.h"
#include "routechk/route_check.h"

namespace {

// Where each check stands, for the run-time error report ("0006:SSSS"): sites 1 to 20,
// all of them the checker driver's (CheckerSites, the reader ahead's among them), and
// 21 to 35 its file checks' (FileCheckSites).
constexpr std::uint16_t kUnit = unit::kRoutechk;

const CheckerTool kRoutechk{
    {kUnit,
    texts::kRoutechkTitle,
    texts::kVersion,
    texts::kRoutechkUsage,
    texts::kRoutechkUsageEnglish,
    {texts::kInputFile, texts::kPleaseSpecify},
    {texts::kInputFile, texts::kNotFound},
    {}},
    "routechk",
    'R',
};

// The codes seen so far: one table for the process, too large for a run's stack, and
// emptied (in constant time) when a run starts. Initialised as constants (constinit):
// zero bytes no start-up code has to write.
constinit CodeTable gCodeStorage;

}  // namespace

void RunRoutechk() {
  RouteCheck check(gCodeStorage);
  RunChecker(
      kRoutechk, CheckerSites{}, "routepak", check,
      {FileKind::kRouteListing, CheckRouteFiles, texts::kRoutechkKnows, texts::kUseAliaschk});
}
