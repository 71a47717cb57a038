// The round trip of routepak and routelst as a property, both cores run in this process
// over the in-memory host: every source that routepak compiles with exit code 0 comes
// back from routelst as a source that compiles to the same two files, and file pairs
// damaged by hand end with a documented exit code, every finding reported and kept as
// a comment (fuzz/route_round_trip.h holds the checks; a broken one aborts the test).
// With TEVO_ENCODING=UTF-8 routelst writes a UTF-8 source that compiles back to the same
// files, but for what it reports as a UTF-8 source cannot give it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/route_round_trip.h"
#include "support/sjis.h"

namespace {

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Route sources of every shape the language has: entries with glued, missing, cut and
// double-byte tokens and kinds of any byte, data lines of every number form, comments,
// empty and blank lines, other lines, the three line ends, overlong lines and an early
// end marker. The same seed gives the same sources.
class SourceGenerator {
 public:
  explicit SourceGenerator(std::uint32_t seed) : random_(seed) {}

  std::string Source() {
    std::string source;
    int lines = Pick(0, 30);
    for (int i = 0; i < lines; ++i) source += Line() + LineEnd();
    if (!Chance(10)) return source;
    // An end-of-text byte somewhere: the rest of the source is not read.
    std::size_t at = static_cast<std::size_t>(Pick(0, static_cast<int>(source.size())));
    std::string marked = source.substr(0, at);
    marked.push_back('\x1A');
    marked.append(source, at);
    return marked;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  std::string Separator() {
    std::string separator = Chance(80) ? " " : "\t";
    while (Chance(20)) separator += Chance(50) ? " " : "\t";
    return separator;
  }

  std::string LineEnd() {
    int end = Pick(1, 10);
    return end <= 8 ? "\r\n" : end == 9 ? "\n" : "\r";
  }

  // One character of a token: ASCII, a double-byte character (some with 0x5C or a
  // lead-range byte second), a half-width kana, a lone lead byte, a control byte.
  std::string TokenCharacter() {
    switch (Pick(1, 8)) {
      case 1:
      case 2:
      case 3:
        return std::string(1, static_cast<char>(Pick(0x21, 0x7E)));
      case 4:
      case 5: {
        int lead = Chance(70) ? Pick(0x81, 0x9F) : Pick(0xE0, 0xFC);
        int trail = Chance(20) ? 0x5C : Chance(20) ? Pick(0x81, 0x9F) : Pick(0x40, 0xFC);
        return {static_cast<char>(lead), static_cast<char>(trail)};
      }
      case 6:
        return std::string(1, static_cast<char>(Pick(0xA1, 0xDF)));
      case 7:
        return std::string(1, static_cast<char>(Chance(50) ? Pick(0x81, 0x9F) : Pick(0xE0, 0xFC)));
      default: {
        int byte = Pick(0x00, 0x1F);
        if (byte == 0x09 || byte == 0x0A || byte == 0x0D || byte == 0x1A) byte = 0x01;
        return std::string(1, static_cast<char>(byte));
      }
    }
  }

  // A token of about `length` bytes (a double-byte character may add one more).
  std::string Token(int length) {
    std::string token;
    while (static_cast<int>(token.size()) < length) token += TokenCharacter();
    return token;
  }

  std::string Kind() {
    switch (Pick(1, 4)) {
      case 1:
        return std::string(1, static_cast<char>(Pick('0', '9')));
      case 2:
        return Token(Pick(1, 3));
      default: {
        int byte = Pick(0x00, 0xFF);
        while (byte == 0x20 || byte == 0x09 || byte == 0x0A || byte == 0x0D || byte == 0x1A) {
          byte = Pick(0x00, 0xFF);
        }
        return std::string(1, static_cast<char>(byte));
      }
    }
  }

  std::string Entry() {
    std::string line = Chance(85) ? "#" : std::string("#").append(Token(Pick(1, 4)));
    if (Chance(95)) line += Separator() + Token(Chance(80) ? Pick(1, 9) : Pick(10, 14));
    if (Chance(90)) line += Separator() + Token(Chance(70) ? Pick(1, 14) : Pick(15, 20));
    if (Chance(70)) line += Separator() + Kind();
    if (Chance(10)) line += Separator() + Token(Pick(1, 5));
    if (Chance(10)) line += Separator();
    return Chance(10) ? Separator() + line : line;
  }

  std::string Number() {
    switch (Pick(1, 14)) {
      case 1:
        return "0";
      case 2:
        return "00";
      case 3:
        return "007";
      case 4:
        return std::to_string(Pick(32768, 80000));  // wraps to 16 bits
      case 5:
        return std::string("-").append(std::to_string(Pick(0, 9)));
      case 6:
        return std::string("+").append(std::to_string(Pick(0, 9)));
      case 7: {
        static const char kHex[] = "0123456789abcdefABCDEF";
        std::string hex = "$";
        for (int i = Pick(1, 4); i > 0; --i) hex += kHex[Pick(0, 21)];
        return hex;
      }
      case 8:
        return Token(Pick(1, 3));
      case 9:
        return "12,34";
      default:
        return std::to_string(Pick(1, Chance(50) ? 9 : 32767));
    }
  }

  std::string DataLine() {
    std::string line = Chance(90) ? std::to_string(Pick(0, 32767)) : Number();
    if (Chance(20)) {
      std::string zero(1, '0');
      line = zero.append(line);
    }
    if (Chance(60)) line += Separator() + Number();
    if (Chance(10)) line += Separator() + Number();
    return Chance(5) ? Separator() + line : line;
  }

  std::string Line() {
    switch (Pick(1, 20)) {
      case 1:
        return "";
      case 2:
        return Separator();
      case 3:
        return std::string(";").append(Token(Pick(0, 20)));
      case 4:
        return Token(Pick(1, 10));
      case 5:
        return std::string(static_cast<std::size_t>(Pick(250, 300)), '7');  // cut at 255
      case 6:
      case 7:
      case 8:
      case 9:
        return Entry();
      default:
        return DataLine();
    }
  }

  std::mt19937 random_;
};

// The lines of `text` (CR LF ended) that start with `start`.
std::size_t LinesStartingWith(const std::string& text, const std::string& start) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, start.size(), start) == 0) ++count;
    at = end + 2;
  }
  return count;
}

// routelst with TEVO_ENCODING=UTF-8 on a pair, then routepak (the setting unset) on
// the source it wrote. Returns routelst's exit code. Its findings are those of the
// Shift-JIS source and more; without one, its source is the Shift-JIS source in UTF-8
// and compiles to the same pair; with them, to the values a source can hold.
int CheckPairInUtf8(const std::string& listing, const std::string& data) {
  using namespace route_round_trip;
  Listed sjis = List(listing, data);
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.environment["TEVO_ENCODING"] = "UTF-8";
  machine.files[kListing] = listing;
  machine.files[kData] = data;
  const int code = memory_host::RunTool(RunRoutelst, {kListing});
  const std::string source = machine.output;
  const std::string error = machine.error;
  EXPECT_TRUE(code == 0 || code == kExitFindings) << code;
  EXPECT_EQ(
      source.rfind("; routelst が経路一覧と TEVO_URT.DAT から書き出した経路ソースです。\r\n", 0),
      0u);
  std::size_t messages = LinesStartingWith(error, "[エラー] ");
  EXPECT_EQ(messages, LinesStartingWith(source, "; [エラー] ")) << Show(source);
  EXPECT_EQ(messages > 0, code == kExitFindings) << Show(error);
  EXPECT_GE(messages, CountLines(sjis.error, texts::kError));
  if (code == 0) {
    EXPECT_EQ(Show(source), Show(Utf8(sjis.source)));
  }

  machine = memory_host::Machine{};
  machine.files[kSource] = source;
  EXPECT_EQ(memory_host::RunTool(RunRoutepak, {kSource}), 0) << Show(source) << Show(machine.error);
  if (code == 0) {
    EXPECT_EQ(Show(machine.files[kListing]), Show(listing));
    EXPECT_EQ(Show(machine.files[kData]), Show(data));
  } else {
    EXPECT_EQ(Show(machine.files[kData]), Show(WritableValues(data)));
  }
  return code;
}

TEST(RouteRoundTrip, HoldsForTheExamplesAndTheCorpora) {
  std::vector<std::filesystem::path> inputs = FilesIn(EXAMPLES_DIR);
  for (const char* corpus : {"routepak", "routelst"}) {
    for (const auto& path : FilesIn(std::filesystem::path(CORPUS_DIR) / corpus)) {
      inputs.push_back(path);
    }
  }
  int compiled = 0;
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.string());
    if (route_round_trip::CheckSource(FileBytes(path))) ++compiled;
  }
  // The route example and the route corpus compile (the alias example does too: its
  // lines are only warned about).
  EXPECT_GE(compiled, 5);
}

// The round trip through a UTF-8 source: every example comes back without a finding.
TEST(RouteRoundTrip, HoldsInUtf8ForTheExamplesAndTheCorpora) {
  std::vector<std::filesystem::path> inputs = FilesIn(EXAMPLES_DIR);
  int clean_examples = 0;
  for (const char* corpus : {"routepak", "routelst"}) {
    for (const auto& path : FilesIn(std::filesystem::path(CORPUS_DIR) / corpus)) {
      inputs.push_back(path);
    }
  }
  int compiled = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i].string());
    route_round_trip::Compiled files = route_round_trip::Compile(FileBytes(inputs[i]));
    if (files.code != 0) continue;
    ++compiled;
    int code = CheckPairInUtf8(files.listing, files.data);
    // The route example comes back whole; the example for the checker cuts a code
    // inside a kanji, which no UTF-8 source gives back.
    if (inputs[i].filename() == "ROUTE.TXT") {
      EXPECT_EQ(code, 0);
      ++clean_examples;
    }
  }
  EXPECT_GE(compiled, 5);
  EXPECT_EQ(clean_examples, 1);
}

TEST(RouteRoundTrip, HoldsForTenThousandGeneratedSources) {
  SourceGenerator generator(20261220);
  int compiled = 0;
  int entries = 0;
  for (int tries = 0; compiled < 10000; ++tries) {
    ASSERT_LT(tries, 20000) << "the generator gives too few sources that compile";
    std::string source = generator.Source();
    if (!route_round_trip::CheckSource(source)) continue;
    ++compiled;
    entries += static_cast<int>(route_round_trip::Compile(source).listing.size() / 39);
  }
  // The sources are not trivial: most hold route entries.
  EXPECT_GT(entries, 10000);
}

// The same sources through routelst in UTF-8: many come back without a finding, and the
// characters a UTF-8 source cannot give back (a lone lead byte of a cut token, an NEC
// or IBM duplicate, a byte that is no character) are found in many others.
TEST(RouteRoundTrip, HoldsInUtf8ForTenThousandGeneratedSources) {
  SourceGenerator generator(20261220);
  int compiled = 0;
  int clean = 0;
  for (int tries = 0; compiled < 10000; ++tries) {
    ASSERT_LT(tries, 20000) << "the generator gives too few sources that compile";
    route_round_trip::Compiled files = route_round_trip::Compile(generator.Source());
    if (files.code != 0) continue;
    ++compiled;
    if (CheckPairInUtf8(files.listing, files.data) == 0) ++clean;
    if (HasFailure()) break;
  }
  EXPECT_GT(clean, 1000);
  EXPECT_GT(compiled - clean, 1000);
}

// Pairs compiled from generated sources, then one byte changed, one byte cut off or a
// listing line doubled: whatever routelst makes of them ends with 0 or its findings
// code and compiles back (the checks of CheckPair).
TEST(RouteRoundTrip, DamagedPairsEndWithADocumentedCode) {
  SourceGenerator generator(4711);
  std::mt19937 random(99);
  auto pick = [&](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  int findings = 0;
  for (int i = 0; i < 3000; ++i) {
    route_round_trip::Compiled files = route_round_trip::Compile(generator.Source());
    if (files.code != 0) continue;
    std::string listing = files.listing;
    std::string data = files.data;
    switch (i % 4) {
      case 0:
        if (!listing.empty()) listing[pick(listing.size())] = static_cast<char>(random());
        break;
      case 1:
        if (!data.empty()) data[pick(data.size())] = static_cast<char>(random());
        break;
      case 2:
        if (!data.empty()) data.pop_back();
        if (!listing.empty()) listing.erase(pick(listing.size()), 1);
        break;
      default:
        if (listing.size() >= 78) listing = listing.substr(39, 39) + listing;
        break;
    }
    if (route_round_trip::CheckPair(listing, data) != 0) ++findings;
  }
  EXPECT_GT(findings, 500);
}

}  // namespace
