// routechk on arbitrary bytes as the route source, held against routepak on the same
// source:
//  1. routechk: exit code 0 or 2, the banner alone on standard error, no file written;
//     a report of finding and note lines, each naming a line the source has, and the
//     closing line counting the findings; the same report from a second run;
//  2. routepak: every line it warns about has a finding, and when it stops at a start
//     index past 32767 the report says so.
//  3. both request modes of the layer end alike, under every fault (fuzz/sameness.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check_report.h"
#include "fuzz/encoding_twins.h"
#include "fuzz/sameness.h"
#include "routechk/routechk.h"
#include "routepak/routepak.h"

namespace {

const std::string kSource = "ROUTE.TXT";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  fuzz::CheckReport report = fuzz::ExpectCheck(RunRoutechk, texts::kRoutechkTitle, kSource, source);
  if (!report.source) {
    fuzz::ExpectSameInBothModes({RunRoutechk, {kSource}, {{kSource, source}}, ""});
    return 0;
  }

  fuzz::CheckerRun compiled = fuzz::RunOn(RunRoutepak, kSource, source);
  const std::string warning = std::string(texts::kWarning) + kSource + std::string(texts::kLineNo);
  std::string_view messages = compiled.machine.error;
  for (std::size_t at = messages.find(warning); at != std::string_view::npos;
       at = messages.find(warning, at + 1)) {
    long line = std::stol(std::string(messages.substr(at + warning.size(), 5)));
    FUZZ_EXPECT(report.finding_lines.count(line) > 0, messages.substr(at));
  }
  if (compiled.code == kExitUnconvertible) {
    // A UTF-8 source with a fault: the report names it.
    FUZZ_EXPECT(!report.finding_lines.empty(), report.findings_text);
  }
  if (compiled.code == 1) {
    FUZZ_EXPECT(report.findings_text.find(texts::kStartIndexEnd) != std::string::npos,
                report.findings_text);
  }
  // The checker reads in large blocks or request by request with the same outcome.
  fuzz::ExpectSameInBothModes({RunRoutechk, {kSource}, {{kSource, source}}, ""});
  // The same text in the other encoding is checked alike.
  fuzz::ExpectEncodingTwins(RunRoutechk, kSource, source, true);
  fuzz::ExpectPipeAlike(RunRoutechk, kSource, source);
  return 0;
}
