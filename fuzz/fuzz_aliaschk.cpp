// aliaschk on arbitrary bytes as the alias source, held against aliaspak on the same
// source:
//  1. aliaschk: exit code 0 or 2, the banner alone on standard error, no file written;
//     a report of finding and note lines, each naming a line the source has, and the
//     closing line counting the findings; the same report from a second run;
//  2. aliaspak: when it refuses a source of more than 32767 station aliases the report
//     says so, and a table whose station aliases end before its last record has a
//     note or a finding at the first section break.
//  3. both request modes of the layer end alike, under every fault (fuzz/sameness.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "aliaschk/aliaschk.h"
#include "aliaspak/aliaspak.h"
#include "fuzz/check_report.h"
#include "fuzz/encoding_twins.h"
#include "fuzz/sameness.h"

namespace {

const std::string kSource = "ALIAS.TXT";
const std::string kTable = "TEVO_USD.DAT";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  fuzz::CheckReport report = fuzz::ExpectCheck(RunAliaschk, texts::kAliaschkTitle, kSource, source);
  if (!report.source) {
    fuzz::ExpectSameInBothModes({RunAliaschk, {kSource}, {{kSource, source}}, ""});
    return 0;
  }

  fuzz::CheckerRun compiled = fuzz::RunOn(RunAliaspak, kSource, source);
  if (compiled.code == kExitUnconvertible) {
    // A UTF-8 source with a fault: the report names it.
    FUZZ_EXPECT(!report.finding_lines.empty(), report.findings_text);
    fuzz::ExpectSameInBothModes({RunAliaschk, {kSource}, {{kSource, source}}, ""});
    return 0;
  }
  FUZZ_EXPECT(compiled.code == 0 || compiled.code == 1, compiled.machine.error);
  bool refused = compiled.code == 1;
  bool said = report.findings_text.find(texts::kTooManyStations) != std::string::npos;
  FUZZ_EXPECT(refused == said, report.findings_text);
  if (!refused) {
    const std::string& table = compiled.machine.files[kTable];
    FUZZ_EXPECT(table.size() >= fuzz::kRecordSize, table);
    long stations = fuzz::Decode(table.substr(0, fuzz::kRecordSize)).number;
    long records = static_cast<long>(table.size() / fuzz::kRecordSize) - 1;
    // Reading entries exist only behind a section break, which the report marks.
    if (stations < records) {
      FUZZ_EXPECT(!report.note_lines.empty() || !report.finding_lines.empty(),
                  report.findings_text);
    }
  }
  // The checker reads in large blocks or request by request with the same outcome.
  fuzz::ExpectSameInBothModes({RunAliaschk, {kSource}, {{kSource, source}}, ""});
  // The same text in the other encoding is checked alike.
  fuzz::ExpectEncodingTwins(RunAliaschk, kSource, source, true);
  fuzz::ExpectPipeAlike(RunAliaschk, kSource, source);
  return 0;
}
