// routepak on arbitrary bytes as the route source, three times per input:
//  1. in a directory of its own: exit code 0 or 1, nothing on standard output, the
//     banner, the two new-file notes and whole warning lines on standard error, a
//     listing of whole 39-byte lines (start index 1..32767, never decreasing and never
//     past the next value, kind 0..255), a data file of whole 16-bit values;
//  2. with room for one byte less than the larger output: it stops with error 101,
//     the report last on standard output, both outputs the start of those of run 1;
//  3. over the outputs of run 1, answering both questions with Y: the same files and
//     messages again, so nothing of the earlier runs carried over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/host_memory.h"
#include "fuzz/sameness.h"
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

Outcome Compile(std::map<std::string, std::string> files, std::string input, std::size_t limit) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files = std::move(files);
  machine.input = std::move(input);
  machine.file_limit = limit;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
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
  // 4. Both request modes end alike, fresh and over the outputs of run 1.
  fuzz::ExpectSameInBothModes({RunRoutepak, {kSource}, {{kSource, source}}, ""});
  fuzz::ExpectSameInBothModes({RunRoutepak, {kSource}, files, "Y\r\nY\r\n"});
  return 0;
}
