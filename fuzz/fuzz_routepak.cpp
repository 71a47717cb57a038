// routepak on arbitrary bytes as the route source, three times per input:
//  1. in a directory of its own: exit code 0 or 1, nothing on standard output, the
//     banner, the two new-file notes and whole warning lines on standard error, a
//     listing of whole 39-byte lines (start index 1..32767, never decreasing and never
//     past the next value, kind 0..255), a data file of whole 16-bit values;
//  2. with room for one byte less than the larger output: it stops with error 101,
//     the report last on standard output, both outputs the start of those of run 1;
//  3. over the outputs of run 1, answering both questions with Y: the same files and
//     messages again, so nothing of the earlier runs carried over;
//  4. with a fault at each request of the run (a sample of them for a long run), once
//     (one-time) and from there on (lasting), in a fresh directory, over old outputs
//     answered Y and over old outputs declined: never exit code 0, the source as it
//     was, every output a prefix of run 1's (or, over old outputs, all of them as
//     they were until they were emptied together), standard error a prefix of the
//     complete run's, the report last on standard output, and a declined question
//     changes nothing;
//  5. in both request modes of the layer, fresh and over the outputs of run 1: the same
//     outcomes under every fault and limit (fuzz/sameness.h). Runs 1 to 4 state the
//     model, in the one-request mode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/encoding_twins.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_tool.h"
#include "fuzz/sameness.h"
#include "host/host_memory.h"
#include "routepak/routepak.h"

namespace {

const std::string kSource = "ROUTE.TXT";
const std::string kListing = "TEVO_USD.RT";
const std::string kData = "TEVO_URT.DAT";
constexpr int kUnit = 2;

struct Outcome {
  int code;
  memory_host::Machine machine;
};

struct Fault {
  long long at = -1;
  bool lasting = false;
};

Outcome Compile(std::map<std::string, std::string> files, std::string input, std::size_t limit,
                Fault fault = {}) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files = std::move(files);
  machine.input = std::move(input);
  machine.file_limit = limit;
  machine.fault_at = fault.at;
  machine.fault_lasting = fault.lasting;
  int code = memory_host::RunTool(RunRoutepak, {kSource});
  return {code, machine};
}

bool IsTokenByte(unsigned char byte) {
  return byte != 0x20 && byte != 0x09 && byte != 0x0D && byte != 0x0A && byte != 0x1A;
}

// A field of `width` bytes holding a token of 1 to `most` bytes, blanks behind it.
void ExpectTokenField(std::string_view field, std::size_t most) {
  std::size_t length = 0;
  while (length < field.size() && IsTokenByte(static_cast<unsigned char>(field[length]))) {
    ++length;
  }
  FUZZ_EXPECT(length >= 1 && length <= most, field);
  FUZZ_EXPECT(field.find_first_not_of(' ', length) == std::string_view::npos, field);
}

// A decimal number right-aligned with blanks in `field`, within [low, high].
long ExpectNumberField(std::string_view field, long low, long high) {
  std::size_t digits = field.find_first_not_of(' ');
  FUZZ_EXPECT(digits != std::string_view::npos, field);
  std::string_view text = field.substr(digits);
  FUZZ_EXPECT(text.find_first_not_of("0123456789") == std::string_view::npos, field);
  FUZZ_EXPECT(text.size() == 1 || text[0] != '0', field);
  long value = std::stol(std::string(text));
  FUZZ_EXPECT(value >= low && value <= high, field);
  return value;
}

// Standard error behind the banner and the notes: warning lines with rising line
// numbers, and for exit code 1 the error line last.
void ExpectMessages(std::string_view messages, int code) {
  const std::string warning = std::string(texts::kWarning) + kSource + std::string(texts::kLineNo);
  const std::string error = std::string(texts::kError) + kSource + std::string(texts::kLineNo);
  long previous = 0;
  bool stopped = false;
  while (!messages.empty()) {
    FUZZ_EXPECT(!stopped, messages);
    bool is_error = fuzz::StartsWith(messages, error);
    FUZZ_EXPECT(is_error || fuzz::StartsWith(messages, warning), messages);
    std::string_view ending = is_error ? texts::kIndexTooLarge : texts::kIgnored;
    messages.remove_prefix(is_error ? error.size() : warning.size());
    std::size_t end = messages.find(ending);
    FUZZ_EXPECT(end != std::string_view::npos && end >= 5, messages);
    std::string_view number = messages.substr(0, end);
    FUZZ_EXPECT(number.size() == 5 || number.find(' ') == std::string_view::npos, number);
    long line = ExpectNumberField(number, previous + 1, 1L << 30);
    messages.remove_prefix(end + ending.size());
    FUZZ_EXPECT(fuzz::StartsWith(messages, fuzz::kCRLF), messages);
    messages.remove_prefix(2);
    previous = line;
    stopped = is_error;
  }
  FUZZ_EXPECT(stopped == (code == 1), messages);
}

void ExpectListing(const std::string& listing, std::size_t values) {
  FUZZ_EXPECT(listing.size() % 39 == 0, listing);
  long previous = 1;
  for (std::size_t at = 0; at < listing.size(); at += 39) {
    std::string_view line = std::string_view(listing).substr(at, 39);
    ExpectTokenField(line.substr(0, 11), 9);
    ExpectTokenField(line.substr(11, 16), 14);
    ExpectNumberField(line.substr(27, 4), 0, 255);
    long start = ExpectNumberField(line.substr(31, 6), previous, 32767);
    FUZZ_EXPECT(static_cast<std::size_t>(start) <= values + 1, line);
    FUZZ_EXPECT(line.substr(37) == fuzz::kCRLF, line);
    previous = start;
  }
}

using Files = std::map<std::string, std::string>;

// A run that met a fault. `complete` is the same run without it, `old` the outputs
// that stood before (empty for a fresh directory); `refused` the standard error of a
// refusal because the fault hid the source.
void ExpectFaulted(const Outcome& run, const Outcome& complete, const Files& full, const Files& old,
                   const std::string& refused, bool lasting) {
  Files files = run.machine.files;
  FUZZ_EXPECT(run.machine.fault_met, run.machine.fault_kind);
  FUZZ_EXPECT(run.code != 0, run.machine.error);
  FUZZ_EXPECT(files[kSource] == full.at(kSource), files[kSource]);
  bool all_old = true;
  bool none_old = true;
  for (const std::string& output : {kListing, kData}) {
    auto found = files.find(output);
    auto before = old.find(output);
    if (found == files.end()) {
      FUZZ_EXPECT(before == old.end(), output);
      continue;
    }
    bool is_old = before != old.end() && found->second == before->second;
    FUZZ_EXPECT(is_old || fuzz::StartsWith(full.at(output), found->second), found->second);
    all_old = all_old && is_old;
    none_old = none_old && !is_old;
  }
  FUZZ_EXPECT(files.size() <= 3, run.machine.error);
  // A run stopped before it emptied its outputs changed nothing: an output it created
  // is gone again.
  const std::string& kind = run.machine.fault_kind;
  if (kind == "exists" || kind == "same" || kind == "create") {
    for (const std::string& output : {kListing, kData}) {
      FUZZ_EXPECT(old.count(output) == 1 || files.count(output) == 0, output);
    }
  }
  // Old outputs are emptied together or not at all; only a failed emptying itself
  // stops between the two.
  FUZZ_EXPECT(old.empty() || all_old || none_old || run.machine.fault_kind == "empty",
              run.machine.fault_kind);
  if (run.code == 1) {
    FUZZ_EXPECT(run.machine.error == refused ||
                    (complete.code == 1 && run.machine.error == complete.machine.error),
                run.machine.error);
    FUZZ_EXPECT(run.machine.error != refused || old.empty() || all_old, run.machine.error);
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
    fuzz::ExpectEncodingTwins(RunRoutepak, kSource, source, false);
    fuzz::ExpectSameInBothModes({RunRoutepak, {kSource}, {{kSource, source}}, ""});
    // 6. The same text in UTF-8 compiles alike.
    fuzz::ExpectEncodingTwins(RunRoutepak, kSource, source, false);
    return 0;
  }
  const std::string banner = fuzz::Banner(texts::kRoutepakTitle, texts::kVersion);
  const std::string notes = fuzz::Created(kListing) + fuzz::Created(kData);

  // 1. A fresh directory.
  Outcome first = Compile({{kSource, source}}, "", memory_host::kUnlimited);
  auto& files = first.machine.files;
  FUZZ_EXPECT(first.code == 0 || first.code == 1, first.machine.output);
  FUZZ_EXPECT(first.machine.output.empty(), first.machine.output);
  FUZZ_EXPECT(files.size() == 3 && files[kSource] == source, source);
  const std::string& listing = files[kListing];
  const std::string& values = files[kData];
  FUZZ_EXPECT(values.size() % 2 == 0, values);
  ExpectListing(listing, values.size() / 2);
  FUZZ_EXPECT(first.code == 0 || values.size() / 2 >= 32767, values);
  const std::string& error = first.machine.error;
  FUZZ_EXPECT(fuzz::StartsWith(error, banner + notes), error);
  ExpectMessages(std::string_view(error).substr(banner.size() + notes.size()), first.code);

  // 2. A file-size limit one byte below the larger output.
  std::size_t larger = listing.size() > values.size() ? listing.size() : values.size();
  if (larger > 0) {
    std::size_t limit = larger - 1;
    Outcome cut = Compile({{kSource, source}}, "", limit);
    auto& cut_files = cut.machine.files;
    FUZZ_EXPECT(cut.code == 101, cut.machine.output);
    const std::string& report = cut.machine.output;
    bool known_site = false;
    for (int site : {0x0B, 0x0C, 0x0D, 0x0E, 0x11}) {
      known_site = known_site || report == fuzz::Report(101, kUnit, site);
    }
    FUZZ_EXPECT(known_site, report);
    FUZZ_EXPECT(cut_files.size() == 3 && cut_files[kSource] == source, source);
    FUZZ_EXPECT(cut_files[kListing].size() <= limit, cut_files[kListing]);
    FUZZ_EXPECT(fuzz::StartsWith(listing, cut_files[kListing]), cut_files[kListing]);
    FUZZ_EXPECT(cut_files[kData].size() <= limit, cut_files[kData]);
    FUZZ_EXPECT(fuzz::StartsWith(values, cut_files[kData]), cut_files[kData]);
    FUZZ_EXPECT(fuzz::StartsWith(error, cut.machine.error), cut.machine.error);
  }

  // 3. Over the outputs of run 1, both replaced.
  Outcome again = Compile(files, "Y\r\nY\r\n", memory_host::kUnlimited);
  FUZZ_EXPECT(again.code == first.code, again.machine.output);
  FUZZ_EXPECT(again.machine.files == files, again.machine.output);
  FUZZ_EXPECT(again.machine.output == first.machine.output, again.machine.output);
  FUZZ_EXPECT(again.machine.error == banner + fuzz::Asked(kListing) + fuzz::Asked(kData) +
                                         error.substr(banner.size() + notes.size()),
              again.machine.error);

  // 4. A fault at each request.
  const std::string refused =
      banner + std::string(texts::kInputFile) + std::string(texts::kNotFound) + fuzz::kCRLF;
  const Files fresh = {{kSource, source}};
  for (bool lasting : {false, true}) {
    for (long long k : fuzz::FaultIndices(first.machine.requests)) {
      Outcome run = Compile(fresh, "", memory_host::kUnlimited, {k, lasting});
      ExpectFaulted(run, first, files, {}, refused, lasting);
    }
  }
  const Files old = {{kSource, source}, {kListing, "old listing"}, {kData, "old data"}};
  Outcome replaced = Compile(old, "Y\r\nY\r\n", memory_host::kUnlimited);
  FUZZ_EXPECT(replaced.machine.files == files, replaced.machine.error);
  for (long long k : fuzz::FaultIndices(replaced.machine.requests)) {
    Outcome run = Compile(old, "Y\r\nY\r\n", memory_host::kUnlimited, {k, false});
    ExpectFaulted(run, replaced, files, old, refused, false);
  }
  Outcome declined = Compile(old, "Y\r\nN\r\n", memory_host::kUnlimited);
  FUZZ_EXPECT(declined.code == 1 && declined.machine.files == old, declined.machine.error);
  for (long long k : fuzz::FaultIndices(declined.machine.requests)) {
    Outcome run = Compile(old, "Y\r\nN\r\n", memory_host::kUnlimited, {k, false});
    FUZZ_EXPECT(run.machine.fault_met, run.machine.error);
    FUZZ_EXPECT(run.code == 1 || run.code == fuzz::kFaultError, run.machine.error);
    FUZZ_EXPECT(run.machine.files == old, run.machine.error);
  }

  // 5. Both request modes end alike, fresh and over the outputs of run 1.
  fuzz::ExpectSameInBothModes({RunRoutepak, {kSource}, {{kSource, source}}, ""});
  fuzz::ExpectSameInBothModes({RunRoutepak, {kSource}, files, "Y\r\nY\r\n"});
  return 0;
}
