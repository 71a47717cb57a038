// aliaspak on arbitrary bytes as the alias source, three times per input, and aliaslst
// on the table it wrote:
//  1. in a directory of its own: exit code 0 or 1, a table of whole 28-byte records
//     whose header counts N (0..A) of its A records, every string within its capacity,
//     without blanks or tabs, blanks behind it; one announcement per record on standard
//     output and the summary. aliaslst lists the table back: one line per record,
//     36 or 37 bytes each, the header line first;
//  2. with room for one byte less than that table: it stops with error 101 at a record
//     write, the report last, the table that far with its placeholder header;
//  3. over the table of run 1, answering Y: the same table and messages again;
//  4. with a fault at each request of the run (a sample of them for a long run), once
//     and lasting, in a fresh directory, over an old table answered Y and over an old
//     table declined: never exit code 0, the source as it was, the table the start of
//     run 1's (with its placeholder header) or the old table untouched, announcements
//     a prefix of run 1's with the report last, and a declined question changes
//     nothing. aliaslst under a fault at each request leaves the table as it was;
//  5. in both request modes of the layer, fresh and over the table of run 1: the same
//     outcomes under every fault and limit (fuzz/sameness.h). Runs 1 to 4 state the
//     model, in the one-request mode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "aliaslst/aliaslst.h"
#include "aliaspak/aliaspak.h"
#include "fuzz/encoding_twins.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_tool.h"
#include "fuzz/sameness.h"
#include "host/host_memory.h"

namespace {

const std::string kSource = "ALIAS.TXT";
const std::string kTable = "TEVO_USD.DAT";
constexpr int kUnit = 3;

struct Outcome {
  int code;
  memory_host::Machine machine;
};

struct Fault {
  long long at = -1;
  bool lasting = false;
};

Outcome Run(void (*tool)(), std::map<std::string, std::string> files, std::string argument,
            std::string input, std::size_t limit, Fault fault = {}) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files = std::move(files);
  machine.input = std::move(input);
  machine.file_limit = limit;
  machine.fault_at = fault.at;
  machine.fault_lasting = fault.lasting;
  int code = memory_host::RunTool(tool, {std::move(argument)});
  return {code, machine};
}

bool IsBlank(unsigned char byte) {
  return byte == 0x20;
}

// A string field: its length byte at `offset`, within 1..capacity (0 for the header),
// no blank or tab inside the length, blanks behind it.
void ExpectString(std::string_view record, std::size_t offset, std::size_t capacity, bool header) {
  std::size_t length = static_cast<unsigned char>(record[offset]);
  FUZZ_EXPECT(header ? length == 0 : length >= 1 && length <= capacity, record);
  for (std::size_t i = 0; i < capacity; ++i) {
    unsigned char byte = static_cast<unsigned char>(record[offset + 1 + i]);
    FUZZ_EXPECT(i < length ? !IsBlank(byte) && byte != 0x09 : IsBlank(byte), record);
  }
}

// Standard output of a complete run, built from the table: one announcement per record
// (the first `count` as station aliases) and the two summary lines.
std::string Announcements(const std::string& table, long count, std::size_t records) {
  std::string output;
  for (std::size_t k = 1; k < records; ++k) {
    fuzz::Record record =
        fuzz::Decode(std::string_view(table).substr(k * fuzz::kRecordSize, fuzz::kRecordSize));
    output += fuzz::Field(record.name, 14) + std::string(texts::kParticleWo);
    if (static_cast<long>(k) <= count) {
      output += std::string(texts::kStationAlias) + std::string(texts::kRegisteredAs);
    } else {
      output += std::string(texts::kRouteData) + std::string(texts::kRegisteredAsReading);
    }
    output += fuzz::kCRLF;
  }
  return output;
}

using Files = std::map<std::string, std::string>;

// A run of aliaspak that met a fault; `complete` is the same run without it, `table`
// the table of run 1, `old` the table that stood before (none for a fresh directory).
void ExpectFaulted(const Outcome& run, const Outcome& complete, const std::string& source,
                   const std::string& table, const std::string* old, const std::string& refused,
                   bool lasting) {
  Files files = run.machine.files;
  FUZZ_EXPECT(run.machine.fault_met, run.machine.fault_kind);
  FUZZ_EXPECT(run.code != 0, run.machine.error);
  FUZZ_EXPECT(files[kSource] == source, files[kSource]);
  FUZZ_EXPECT(files.size() <= 2, run.machine.error);
  if (auto found = files.find(kTable); found != files.end()) {
    std::string placeholder = table;
    placeholder[1] = placeholder[2] = '\0';
    FUZZ_EXPECT((old != nullptr && found->second == *old) ||
                    fuzz::StartsWith(placeholder, found->second) || found->second == table,
                found->second);
  } else {
    FUZZ_EXPECT(old == nullptr, run.machine.error);
  }
  if (run.code == 1) {
    FUZZ_EXPECT(run.machine.error == refused ||
                    (complete.code == 1 && run.machine.error == complete.machine.error),
                run.machine.error);
    return;
  }
  FUZZ_EXPECT(run.code == fuzz::kFaultError, run.machine.output);
  FUZZ_EXPECT(fuzz::StartsWith(complete.machine.error, run.machine.error), run.machine.error);
  if (lasting) {
    fuzz::ExpectLastingOutput(run.machine.output, complete.machine.output, kUnit);
  } else {
    fuzz::ExpectStoppedOutput(run.machine.output, complete.machine.output, kUnit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The checks below state the model's outcomes; the last one holds the coalesced mode
  // to them.
  fuzz::ModelRequests model_requests;
  const std::string source(reinterpret_cast<const char*>(data), size);
  // 0. A source read as UTF-8 is its Shift-JIS twin's case (or a stop with 120).
  if (fuzz::JudgedUtf8(source)) {
    fuzz::ExpectEncodingTwins(RunAliaspak, kSource, source, false);
    fuzz::ExpectSameInBothModes({RunAliaspak, {kSource}, {{kSource, source}}, ""});
    // 6. The same text in UTF-8 compiles alike.
    fuzz::ExpectEncodingTwins(RunAliaspak, kSource, source, false);
    return 0;
  }
  const std::string banner = fuzz::Banner(texts::kAliaspakTitle, texts::kVersion);

  // 1. A fresh directory.
  Outcome first = Run(RunAliaspak, {{kSource, source}}, kSource, "", memory_host::kUnlimited);
  auto& files = first.machine.files;
  FUZZ_EXPECT(first.code == 0 || first.code == 1, first.machine.output);
  FUZZ_EXPECT(files.size() == 2 && files[kSource] == source, source);
  const std::string table = files[kTable];
  FUZZ_EXPECT(table.size() >= fuzz::kRecordSize && table.size() % fuzz::kRecordSize == 0, table);
  const std::size_t records = table.size() / fuzz::kRecordSize;
  const fuzz::Record header = fuzz::Decode(table);
  const long count = header.number;
  FUZZ_EXPECT(header.kind == 0 && count >= 0 && static_cast<std::size_t>(count) < records, table);
  for (std::size_t k = 0; k < records; ++k) {
    std::string_view record =
        std::string_view(table).substr(k * fuzz::kRecordSize, fuzz::kRecordSize);
    ExpectString(record, 3, 14, k == 0);
    ExpectString(record, 18, 9, k == 0);
  }
  std::string announced = Announcements(table, first.code == 0 ? count : 32767, records);
  if (first.code == 0) {
    FUZZ_EXPECT(first.machine.error == banner + fuzz::Created(kTable), first.machine.error);
    FUZZ_EXPECT(first.machine.output == announced + kTable + std::string(texts::kWritten) +
                                            fuzz::kCRLF + std::string(texts::kStationAlias) +
                                            std::string(texts::kCountIs) + std::to_string(count) +
                                            std::string(texts::kCountEnd) + fuzz::kCRLF,
                first.machine.output);
  } else {
    // Stopped at the 32768th station alias: the placeholder header, 32767 behind it.
    FUZZ_EXPECT(count == 0 && records == 1 + 32767, table);
    FUZZ_EXPECT(first.machine.error == banner + fuzz::Created(kTable) + std::string(texts::kError) +
                                           std::string(texts::kTooManyStationAliases) + fuzz::kCRLF,
                first.machine.error);
    FUZZ_EXPECT(first.machine.output == announced, first.machine.output);
  }

  // The table lists back: the header line first, then one line per record.
  Outcome listed = Run(RunAliaslst, {{kTable, table}}, kTable, "", memory_host::kUnlimited);
  const std::string& listing = listed.machine.output;
  FUZZ_EXPECT(listed.code == 0, listing);
  FUZZ_EXPECT(listed.machine.error == fuzz::Banner(texts::kAliaslstTitle, texts::kVersionAlpha),
              listed.machine.error);
  const std::string header_line = fuzz::Field("", 9) + "\t" + fuzz::Field("", 14) + "\t" +
                                  fuzz::Right(0, 3) + "\t" + fuzz::Right(count, 5) + fuzz::kCRLF;
  FUZZ_EXPECT(fuzz::StartsWith(listing, header_line), listing);
  std::size_t lines = 0;
  for (std::size_t at = 0; at < listing.size(); ++lines) {
    std::size_t end = listing.find(fuzz::kCRLF, at);
    FUZZ_EXPECT(end != std::string::npos, listing.substr(at));
    std::size_t length = end + 2 - at;
    FUZZ_EXPECT(length == 36 || length == 37, listing.substr(at, length));
    at = end + 2;
  }
  FUZZ_EXPECT(lines == records, listing);
  FUZZ_EXPECT(listing == fuzz::Listing(table), listing);

  // 2. One byte less room than the table takes: every record write is checked.
  std::size_t limit = table.size() - 1;
  Outcome cut = Run(RunAliaspak, {{kSource, source}}, kSource, "", limit);
  std::string partial = table;
  partial[1] = partial[2] = '\0';  // the placeholder header: count 0
  partial.resize(limit);
  FUZZ_EXPECT(cut.code == 101, cut.machine.output);
  FUZZ_EXPECT(cut.machine.files[kTable] == partial, cut.machine.files[kTable]);
  // The last record is the one that does not fit; every record before it is announced.
  const int site = records == 1 ? 0x08 : 0x0B;
  FUZZ_EXPECT(
      cut.machine.output == Announcements(table, first.code == 0 ? count : 32767, records - 1) +
                                fuzz::Report(101, kUnit, site),
      cut.machine.output);
  FUZZ_EXPECT(cut.machine.error == banner + fuzz::Created(kTable), cut.machine.error);

  // 3. Over the table of run 1, replaced.
  Outcome again = Run(RunAliaspak, files, kSource, "Y\r\n", memory_host::kUnlimited);
  FUZZ_EXPECT(again.code == first.code, again.machine.output);
  FUZZ_EXPECT(again.machine.files == files, again.machine.files[kTable]);
  FUZZ_EXPECT(again.machine.output == first.machine.output, again.machine.output);
  FUZZ_EXPECT(again.machine.error ==
                  banner + fuzz::Asked(kTable) +
                      first.machine.error.substr(banner.size() + fuzz::Created(kTable).size()),
              again.machine.error);

  // 4. A fault at each request.
  const std::string refused = banner + kSource + std::string(texts::kSpaceNotFound) + fuzz::kCRLF;
  const Files fresh = {{kSource, source}};
  for (bool lasting : {false, true}) {
    for (long long k : fuzz::FaultIndices(first.machine.requests)) {
      Outcome run = Run(RunAliaspak, fresh, kSource, "", memory_host::kUnlimited, {k, lasting});
      ExpectFaulted(run, first, source, table, nullptr, refused, lasting);
    }
  }
  const std::string old_table = "old table";
  const Files old = {{kSource, source}, {kTable, old_table}};
  Outcome replaced = Run(RunAliaspak, old, kSource, "Y\r\n", memory_host::kUnlimited);
  FUZZ_EXPECT(replaced.machine.files == files, replaced.machine.error);
  for (long long k : fuzz::FaultIndices(replaced.machine.requests)) {
    Outcome run = Run(RunAliaspak, old, kSource, "Y\r\n", memory_host::kUnlimited, {k, false});
    ExpectFaulted(run, replaced, source, table, &old_table, refused, false);
  }
  Outcome declined = Run(RunAliaspak, old, kSource, "N\r\n", memory_host::kUnlimited);
  FUZZ_EXPECT(declined.code == 1 && declined.machine.files == old, declined.machine.error);
  for (long long k : fuzz::FaultIndices(declined.machine.requests)) {
    Outcome run = Run(RunAliaspak, old, kSource, "N\r\n", memory_host::kUnlimited, {k, false});
    FUZZ_EXPECT(run.machine.fault_met, run.machine.error);
    FUZZ_EXPECT(run.code == 1 || run.code == fuzz::kFaultError, run.machine.error);
    FUZZ_EXPECT(run.machine.files == old, run.machine.error);
  }
  // Listing the table under a fault never changes it and never ends with 0.
  for (long long k : fuzz::FaultIndices(listed.machine.requests)) {
    Outcome run =
        Run(RunAliaslst, {{kTable, table}}, kTable, "", memory_host::kUnlimited, {k, false});
    FUZZ_EXPECT(run.code != 0 && run.machine.files.at(kTable) == table, run.machine.output);
  }

  // 5. Both request modes end alike, fresh and over the table of run 1.
  fuzz::ExpectSameInBothModes({RunAliaspak, {kSource}, {{kSource, source}}, ""});
  fuzz::ExpectSameInBothModes({RunAliaspak, {kSource}, files, "Y\r\n"});
  return 0;
}
