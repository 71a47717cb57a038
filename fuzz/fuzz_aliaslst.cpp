// aliaslst on arbitrary bytes as the table: one listing line per whole 28-byte record,
// each 36 or 37 bytes with its CR LF, exit code 0. Then once more with room on standard
// output for only half the listing (it must stop, having delivered what fitted), once
// more as at first (the same bytes again: nothing of the earlier runs carried over),
// and with a fault at each request (a sample of them for a long run), once and
// lasting: never exit code 0, the table as it was, the banner, and a prefix of the
// listing with the report last (under a lasting fault the report may be lost too).
// These state the model, in the one-request mode; last, both request modes of the layer
// must give the same outcomes under every fault and limit (fuzz/sameness.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "aliaslst/aliaslst.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/sameness.h"
#include "fuzz/run_tool.h"
#include "host/host_memory.h"

namespace {

struct Outcome;

Outcome List(const std::string& table, std::size_t output_limit, long long fault_at = -1,
             bool lasting = false);

struct Outcome {
  int code;
  std::string output;
  std::string error;
  std::size_t requests;
  bool fault_met;
};

Outcome List(const std::string& table, std::size_t output_limit, long long fault_at, bool lasting) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files["T.DAT"] = table;
  machine.output_limit = output_limit;
  machine.fault_at = fault_at;
  machine.fault_lasting = lasting;
  int code = memory_host::RunTool(RunAliaslst, {"T.DAT"});
  FUZZ_EXPECT(machine.files.size() == 1 && machine.files["T.DAT"] == table, table);
  return {code, machine.output, machine.error, machine.requests, machine.fault_met};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The checks below state the model's outcomes; the last one holds the coalesced mode
  // to them.
  fuzz::ModelRequests model_requests;
  const std::string table(reinterpret_cast<const char*>(data), size);
  const std::string banner = fuzz::Banner(texts::kAliaslstTitle, texts::kVersionAlpha);

  Outcome full = List(table, memory_host::kUnlimited);
  FUZZ_EXPECT(full.code == 0, table);
  FUZZ_EXPECT(full.error == banner, full.error);
  // The lines, walked by their widths: CR LF closes each at byte 36, or at 37 behind a
  // six-byte number.
  std::size_t lines = 0;
  std::size_t at = 0;
  while (at < full.output.size()) {
    std::string_view rest = std::string_view(full.output).substr(at);
    if (rest.substr(34, 2) == fuzz::kCRLF) {
      at += 36;
    } else {
      FUZZ_EXPECT(rest.substr(35, 2) == fuzz::kCRLF, rest.substr(0, 37));
      at += 37;
    }
    ++lines;
  }
  FUZZ_EXPECT(lines == size / fuzz::kRecordSize, full.output);
  FUZZ_EXPECT(full.output == fuzz::Listing(table), full.output);

  if (!full.output.empty()) {
    // Standard output goes out in 128-byte blocks while listing, the rest at the end.
    // A block that does not fit stops the listing with 101, and so does a last, partial
    // block that does not fit when the run ends: a cut-short listing is never a success.
    std::size_t limit = full.output.size() / 2;
    Outcome cut = List(table, limit);
    FUZZ_EXPECT(cut.code == 101, table);
    FUZZ_EXPECT(cut.output == full.output.substr(0, limit), cut.output);
    FUZZ_EXPECT(cut.error == banner, cut.error);
  }

  Outcome again = List(table, memory_host::kUnlimited);
  FUZZ_EXPECT(again.code == full.code, table);
  FUZZ_EXPECT(again.output == full.output, again.output);
  FUZZ_EXPECT(again.error == full.error, again.error);

  const std::string refused = banner + std::string(texts::kFileNotFound) + fuzz::kCRLF;
  for (bool lasting : {false, true}) {
    for (long long k : fuzz::FaultIndices(full.requests)) {
      Outcome run = List(table, memory_host::kUnlimited, k, lasting);
      FUZZ_EXPECT(run.fault_met && run.code != 0, run.output);
      if (run.code == 1) {
        FUZZ_EXPECT(run.error == refused && run.output.empty(), run.error);
        continue;
      }
      FUZZ_EXPECT(run.code == fuzz::kFaultError, run.output);
      FUZZ_EXPECT(fuzz::StartsWith(banner, run.error), run.error);
      if (lasting) {
        fuzz::ExpectLastingOutput(run.output, full.output, 4);
      } else {
        fuzz::ExpectStoppedOutput(run.output, full.output, 4);
      }
    }
  }

  // Both request modes end alike.
  fuzz::ExpectSameInBothModes({RunAliaslst, {"T.DAT"}, {{"T.DAT", table}}, ""});
  return 0;
}
