// The three tools as real executables under faults: standard input closed or used up
// at a question, sources that cannot be read, outputs that cannot be created, a full
// disk at each output, bytes no text should hold, lines at and past the 255-byte line
// length, a source of end-of-text bytes only, and sources of 100,000 lines. Each case
// is compared whole: standard output, standard error, exit code and every file left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/expect.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;
namespace fs = std::filesystem;

const std::string kListing = "TEVO_USD.RT";
const std::string kData = "TEVO_URT.DAT";
const std::string kTable = "TEVO_USD.DAT";

// `head` padded with blanks so that `last` is byte number `length` of the line.
std::string LineOf(std::size_t length, const std::string& head, const std::string& last) {
  return head + Blanks(length - head.size() - last.size()) + last;
}

RunResult RunIn(const char* exe, const TempDir& dir, std::vector<std::string> args,
                std::string input = "", long long file_size_limit = -1,
                CallSite where = CallSite::Current()) {
  ChildRun child = ToolChild(exe, dir, std::move(args), std::move(input));
  child.file_size_limit = file_size_limit;
  return Run(child, where);
}

#ifndef _WIN32
bool IsSuperuser() {
  return geteuid() == 0;
}
#endif

// Equal bytes; otherwise the sizes and the bytes around the first difference (the
// outputs here run to megabytes, too much to show whole).
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  std::size_t from = at < 32 ? 0 : at - 32;
  return ::testing::AssertionFailure()
         << got.size() << " bytes, " << want.size() << " expected; first difference at byte " << at
         << ":\n  got  ..." << Show(got.substr(from, 96)) << "\n  want ..."
         << Show(want.substr(from, 96));
}

// The whole outcome of a run: both channels, the exit code and every file left.
void ExpectRun(const RunResult& got, const TempDir& dir, const std::string& err, int code,
               const Files& files, const std::string& out) {
  EXPECT_TRUE(SameBytes(got.err, err)) << "standard error";
  EXPECT_TRUE(SameBytes(got.out, out)) << "standard output";
  EXPECT_EQ(got.exit_code, code);
  EXPECT_TRUE(SameFiles(files, Snapshot(dir.path())));
}

// The bytes of a literal, embedded 0x00 bytes included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// ---- Standard input -------------------------------------------------------------

// A closed standard input is read only for an answer: there the read fails with
// error 6 before anything is replaced; without a question the run never reads it.
TEST(Faults, ClosedStandardInputFailsOnlyAtAQuestion) {
  ChildRun child;
  child.stdin_closed = true;
  child.args = {"r.txt"};
  {
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", "5\r\n");
    child.exe = ROUTEPAK_EXE;
    child.cwd = dir.path();
    ExpectRun(::Run(child), dir, RouteBanner() + CreatedBoth(), 0,
              {{"r.txt", "5\r\n"}, {kListing, ""}, {kData, Values({5})}}, "");
    fs::remove(dir.path() / kListing);
    WriteBytes(dir.path() / kData, "old data");
    ExpectRun(::Run(child), dir, RouteBanner() + Created(kListing) + Asked(kData), 6,
              {{"r.txt", "5\r\n"}, {kData, "old data"}}, Report("006 at 0001:0004"));
  }
  {
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", "1 A\r\n");
    WriteBytes(dir.path() / kTable, "old table");
    child.exe = ALIASPAK_EXE;
    child.cwd = dir.path();
    ExpectRun(::Run(child), dir, PakBanner() + Asked(kTable), 6,
              {{"r.txt", "1 A\r\n"}, {kTable, "old table"}}, Report("006 at 0001:0004"));
  }
}

// An answer for the first question only: the second meets the end of the input, which
// declines, so neither old file is replaced.
TEST(Faults, StandardInputEndingAtTheSecondQuestionDeclines) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  WriteBytes(dir.path() / kListing, "old listing");
  WriteBytes(dir.path() / kData, "old data");
  ExpectRun(RunIn(ROUTEPAK_EXE, dir, {"r.txt"}, "Y\r\n"), dir,
            RouteBanner() + Asked(kListing) + Asked(kData), 1,
            {{"r.txt", "5\r\n"}, {kListing, "old listing"}, {kData, "old data"}}, "");
}

// ---- Sources that cannot be read --------------------------------------------------

// A link to nothing is no source: each tool refuses it as missing and writes nothing.
TEST(Faults, DanglingLinkAsSourceIsMissing) {
#ifdef _WIN32
  GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows";
#endif
  struct Case {
    const char* exe;
    std::string err;
  };
  const Case cases[] = {
      {ROUTEPAK_EXE, RouteBanner() + Sjis("入力ファイルが見つかりません。\r\n")},
      {ALIASPAK_EXE, PakBanner() + "link" + Sjis(" が見つかりません。\r\n")},
      {ALIASLST_EXE, LstBanner() + Sjis("ファイルが見つかりません。\r\n")},
      {ROUTELST_EXE, RoutelstBanner() + "link" + Sjis(" が見つかりません。\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    TempDir dir;
    fs::create_symlink("nowhere.txt", dir.path() / "link");
    ExpectRun(RunIn(c.exe, dir, {"link"}), dir, c.err, 1, {}, "");
  }
}

TEST(Faults, UnreadableSourceIsMissing) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file its owner cannot read";
#else
  if (IsSuperuser()) GTEST_SKIP() << "the superuser reads a file without read permission";
#endif
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  fs::permissions(dir.path() / "r.txt", fs::perms::none);
  RunResult got = RunIn(ROUTEPAK_EXE, dir, {"r.txt"});
  fs::permissions(dir.path() / "r.txt", fs::perms::owner_read | fs::perms::owner_write);
  ExpectRun(got, dir, RouteBanner() + Sjis("入力ファイルが見つかりません。\r\n"), 1,
            {{"r.txt", "5\r\n"}}, "");
}

#ifdef __linux__
// A source that opens but fails at its first read (the tool's own memory at address
// 0, through /proc): error 162 in the pass that judges the source's encoding, before
// any output is announced or created.
TEST(Faults, ReadFailureOfTheSourceStopsWith162) {
  {
    TempDir dir;
    fs::create_symlink("/proc/self/mem", dir.path() / "mem");
    ExpectRun(RunIn(ROUTEPAK_EXE, dir, {"mem"}), dir, RouteBanner(), 162, {},
              Report("162 at 0002:0016"));
  }
  {
    TempDir dir;
    fs::create_symlink("/proc/self/mem", dir.path() / "mem");
    ExpectRun(RunIn(ALIASPAK_EXE, dir, {"mem"}), dir, PakBanner(), 162, {},
              Report("162 at 0003:0016"));
  }
}
#endif

// ---- Outputs that cannot be created ---------------------------------------------

// An output name that is a link through a regular file as if it were a directory, or
// into a folder that does not exist: no file can be made there, and the existence
// test says so (3) before anything is announced, asked or created.
TEST(Faults, OutputBehindAFileStopsWith3) {
#ifdef _WIN32
  GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows";
#endif
  struct Case {
    const char* exe;
    std::string output;
    std::string target;
    std::string err;
  };
  const Case cases[] = {
      {ROUTEPAK_EXE, kListing, "plain/x", RouteBanner()},
      {ROUTEPAK_EXE, kData, "plain/x", RouteBanner()},
      {ALIASPAK_EXE, kTable, "plain/x", PakBanner()},
      {ROUTEPAK_EXE, kData, "nowhere/x", RouteBanner()},
      {ALIASPAK_EXE, kTable, "nowhere/x", PakBanner()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " -> " + c.target);
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", "5 A\r\n");
    WriteBytes(dir.path() / "plain", "a file");
    fs::create_symlink(c.target, dir.path() / c.output);
    Files files;
    files["r.txt"] = "5 A\r\n";
    files["plain"] = "a file";
    ExpectRun(RunIn(c.exe, dir, {"r.txt"}), dir, c.err, 3, files, Report("003 at 0001:0006"));
  }
}

// A directory where an output belongs is no file, but no missing one either: the
// existence test fails with error 5, and the run stops there, before it announces or
// creates anything.
TEST(Faults, DirectoryInPlaceOfAnOutputStopsWith5) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  fs::create_directory(dir.path() / kListing);
  ExpectRun(RunIn(ROUTEPAK_EXE, dir, {"r.txt"}), dir, RouteBanner(), 5, {{"r.txt", "5\r\n"}},
            Report("005 at 0001:0006"));
}

TEST(Faults, UnwritableDirectoryStopsWith5) {
#ifdef _WIN32
  GTEST_SKIP() << "a read-only directory on Windows still takes new files";
#else
  if (IsSuperuser()) GTEST_SKIP() << "the superuser creates files in a read-only directory";
#endif
  TempDir dir;
  WriteBytes(dir.path() / "sub" / "r.txt", "5\r\n");
  fs::permissions(dir.path() / "sub", fs::perms::owner_read | fs::perms::owner_exec);
  RunResult got = RunIn(ROUTEPAK_EXE, dir, {"sub/r.txt"});
  fs::permissions(dir.path() / "sub", fs::perms::owner_all);
  ExpectRun(got, dir, RouteBanner() + Created("sub/" + kListing) + Created("sub/" + kData), 5,
            {{"sub/r.txt", "5\r\n"}}, Report("005 at 0002:0006"));
}

// ---- A full disk at each output ---------------------------------------------------

// The file-size limit stops the write that would pass it; the bytes up to the limit
// are in the file. The listing goes out in 128-byte blocks and at its close, every
// route value at once.
TEST(Faults, DiskFullAtEachRoutepakOutput) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to fill the disk with";
#endif
  struct Case {
    std::string what;
    std::string source;
    long long limit;
    std::string listing;  // as complete, cut to the limit below
    std::string data;     // as complete, cut to the limit below
    std::string report;
  };
  const std::string four_entries = Lines({"# A1 X", "# A2 X", "# A3 X", "# A4 X"});
  const std::string four_lines = Entry("A1", "X", 6, 1) + Entry("A2", "X", 6, 1) +
                                 Entry("A3", "X", 6, 1) + Entry("A4", "X", 6, 1);
  const Case cases[] = {
      {"listing block", four_entries, 100, four_lines, "", "101 at 0002:000E"},
      {"listing at its close", Lines({"# A1 X", "5"}), 20, Entry("A1", "X", 6, 1), Values({5}),
       "101 at 0002:0011"},
      {"single 0", Lines({"5", "0"}), 3, "", Values({5, 0}), "101 at 0002:000B"},
      {"two values", Lines({"1 2"}), 3, "", Values({1, 2}), "101 at 0002:000C"},
      {"one value, no room at all", Lines({"7"}), 0, "", Values({7}), "101 at 0002:000D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", c.source);
    auto cut = [&](const std::string& bytes) {
      return bytes.substr(0, static_cast<std::size_t>(c.limit));
    };
    ExpectRun(RunIn(ROUTEPAK_EXE, dir, {"r.txt"}, "", c.limit), dir, RouteBanner() + CreatedBoth(),
              101, {{"r.txt", c.source}, {kListing, cut(c.listing)}, {kData, cut(c.data)}},
              Report(c.report));
  }
}

// The placeholder header that does not fit stops the run before any line is compiled;
// a record that meets a full disk at its first byte leaves the records before it whole.
TEST(Faults, DiskFullAtTheAliasTable) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to fill the disk with";
#endif
  struct Case {
    long long limit;
    std::string out;
  };
  const std::string source = Lines({"1 A", "2 B", "3 C"});
  const std::string complete =
      Header(0) + Record(0, 0, "A", "1") + Record(0, 0, "B", "2") + Record(0, 0, "C", "3");
  const Case cases[] = {
      {0, Report("101 at 0003:0008")},
      {27, Report("101 at 0003:0008")},
      {28, Report("101 at 0003:000B")},
      {56, Station("A") + Report("101 at 0003:000B")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    TempDir dir;
    WriteBytes(dir.path() / "A.TXT", source);
    ExpectRun(RunIn(ALIASPAK_EXE, dir, {"A.TXT"}, "", c.limit), dir, PakBanner() + Created(kTable),
              101, {{"A.TXT", source}, {kTable, complete.substr(0, c.limit)}}, c.out);
  }
}

// The listing into a file on a full disk: its 128-byte blocks go out while listing,
// and the block that does not fit stops the run with 101. The report finds no room
// behind the listing either.
TEST(Faults, DiskFullUnderTheAliasListing) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to fill the disk with";
#endif
  TempDir dir;
  std::string table = Header(9);
  std::string listing = Listed("", "", 0, 9);
  for (int i = 1; i <= 9; ++i) {
    table += Record(i, i, "N" + std::to_string(i), "C" + std::to_string(i));
    listing += Listed("C" + std::to_string(i), "N" + std::to_string(i), i, i);
  }
  ASSERT_EQ(listing.size(), 360u);
  WriteBytes(dir.path() / "T.DAT", table);
  // 200: the second 128-byte block fails during the listing. 300: every block of the
  // run arrives and the last 104 bytes fail as the tool ends, which is no success either.
  for (long long limit : {200, 300}) {
    SCOPED_TRACE(limit);
    ChildRun child = ToolChild(ALIASLST_EXE, dir, {"T.DAT"});
    child.stdout_path = "out.txt";
    child.file_size_limit = limit;
    ExpectRun(::Run(child), dir, LstBanner(), 101,
              {{"T.DAT", table}, {"out.txt", listing.substr(0, limit)}}, "");
  }
}

// ---- Bytes no text should hold ------------------------------------------------------

// 0x00, 0xFF and lead bytes without their second byte are bytes like any other: only
// blanks and tabs split tokens, only CR and LF end lines, and only a name cut looks at
// lead bytes.
TEST(Faults, OddBytesInARouteSource) {
  const std::string lead14 = "abcdefghijklm\x81";               // 14 bytes, ends in a lead byte
  const std::string leads15 = std::string(15, '\x81');          // byte 14 is a second byte
  const std::string x_leads15 = "x" + std::string(14, '\x81');  // byte 14 is a lead byte
  const std::vector<std::string> lines = {
      Bytes("\x00") + "5",         // 1: warning (no digit first)
      "\xFF 1 2",                  // 2: warning
      Bytes("# A\x00 N\xFF 3"),    // 3: code "A\0", name "N\xFF", kind 3
      "# \x81 \x81\x81\x81 \x81",  // 4: kind 0x81 - 0x30 = 81
      Bytes("5\x00 7"),            // 5: warning ("5\0" is no number)
      "5 \xFF",                    // 6: 5 ("\xFF" counts as 0)
      "# B " + lead14 + " \xFF",   // 7: the whole name, kind 0xFF - 0x30 = 207
      "# C " + leads15,            // 8: name cut to 14
      "# D " + x_leads15,          // 9: name cut to 13
      "7 \x81",                    // 10: 7; the CR behind the lead byte ends the line
      "\x81",                      // 11: warning
      "# E\x81\tN",                // 12: code "E\x81", name "N"
      "8",                         // 13: 8
  };
  TempDir dir;
  const std::string source = Lines(lines);
  WriteBytes(dir.path() / "r.txt", source);
  const std::string listing = Entry(Bytes("A\x00"), "N\xFF", 3, 1) +
                              Entry("\x81", "\x81\x81\x81", 81, 1) + Entry("B", lead14, 207, 2) +
                              Entry("C", leads15.substr(0, 14), 6, 2) +
                              Entry("D", x_leads15.substr(0, 13), 6, 2) + Entry("E\x81", "N", 6, 3);
  ExpectRun(RunIn(ROUTEPAK_EXE, dir, {"r.txt"}), dir,
            RouteBanner() + CreatedBoth() + Warning("r.txt", 1) + Warning("r.txt", 2) +
                Warning("r.txt", 5) + Warning("r.txt", 11),
            0, {{"r.txt", source}, {kListing, listing}, {kData, Values({5, 7, 8})}}, "");
}

TEST(Faults, OddBytesInAnAliasSource) {
  const std::vector<std::string> lines = {
      Bytes("\x00\xFF \x81\x00 $FF \xFF"),  // kind 255, number 0 ("\xFF")
      "A \x81",                             // a name of one lead byte
      "\x81 \x81\x81 1 2\x81",              // number 0 ("2\x81" is no number)
      Bytes("\x00"),                        // one token: the section break
      "\xFF\xFF \xFF 1 -1",                 // a reading entry
  };
  TempDir dir;
  const std::string source = Lines(lines);
  WriteBytes(dir.path() / "A.TXT", source);
  const std::string table = Header(3) + Record(255, 0, Bytes("\x81\x00"), Bytes("\x00\xFF")) +
                            Record(0, 0, "\x81", "A") + Record(1, 0, "\x81\x81", "\x81") +
                            Record(1, -1, "\xFF", "\xFF\xFF");
  ExpectRun(RunIn(ALIASPAK_EXE, dir, {"A.TXT"}), dir, PakBanner() + Created(kTable), 0,
            {{"A.TXT", source}, {kTable, table}},
            Station(Bytes("\x81\x00")) + Station("\x81") + Station("\x81\x81") + Reading("\xFF") +
                Summary(kTable, 3));
}

// ---- Line lengths -------------------------------------------------------------------

// A line keeps its first 255 bytes: a token ending at byte 255 counts, one at byte 256
// or 10,000 is lost, and the next line is read from its own start.
TEST(Faults, RouteLinesOf255And256And10000Bytes) {
  const std::vector<std::string> lines = {
      LineOf(255, "# L1 N", "3"),    // 1: kind 3
      LineOf(256, "# L2 N", "3"),    // 2: kind missing: 6
      LineOf(255, "1", "2"),         // 3: 1, 2
      LineOf(256, "1", "2"),         // 4: 1
      LineOf(10000, "# L3 N", "3"),  // 5: kind 6
      "5",                           // 6: 5
      "?" + std::string(9999, 'x'),  // 7: one warning
      "6",                           // 8: 6
  };
  TempDir dir;
  const std::string source = Lines(lines);
  WriteBytes(dir.path() / "r.txt", source);
  ExpectRun(RunIn(ROUTEPAK_EXE, dir, {"r.txt"}), dir,
            RouteBanner() + CreatedBoth() + Warning("r.txt", 7), 0,
            {{"r.txt", source},
             {kListing, Entry("L1", "N", 3, 1) + Entry("L2", "N", 6, 1) + Entry("L3", "N", 6, 4)},
             {kData, Values({1, 2, 1, 5, 6})}},
            "");
}

TEST(Faults, AliasLinesOf255And256And10000Bytes) {
  const std::vector<std::string> lines = {
      LineOf(255, "C1 N1", "7"),      // kind 7
      LineOf(256, "C2 N2", "7"),      // kind 0
      LineOf(255, "C3 N3 1", "9"),    // number 9
      LineOf(10000, "C4 N4 1", "9"),  // number 0
      "C5 N5 2 3",
  };
  TempDir dir;
  const std::string source = Lines(lines);
  WriteBytes(dir.path() / "A.TXT", source);
  ExpectRun(RunIn(ALIASPAK_EXE, dir, {"A.TXT"}), dir, PakBanner() + Created(kTable), 0,
            {{"A.TXT", source},
             {kTable, Header(5) + Record(7, 0, "N1", "C1") + Record(0, 0, "N2", "C2") +
                          Record(1, 9, "N3", "C3") + Record(1, 0, "N4", "C4") +
                          Record(2, 3, "N5", "C5")}},
            Station("N1") + Station("N2") + Station("N3") + Station("N4") + Station("N5") +
                Summary(kTable, 5));
}

// ---- End-of-text bytes only -----------------------------------------------------------

// 0x1A ends the text at once: nothing is read, whether one or many follow.
TEST(Faults, SourceOfEndOfTextBytesOnly) {
  for (std::size_t count : {1u, 300u}) {
    SCOPED_TRACE(count);
    const std::string source(count, '\x1A');
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", source);
    ExpectRun(RunIn(ROUTEPAK_EXE, dir, {"r.txt"}), dir, RouteBanner() + CreatedBoth(), 0,
              {{"r.txt", source}, {kListing, ""}, {kData, ""}}, "");
    TempDir other;
    WriteBytes(other.path() / "A.TXT", source);
    ExpectRun(RunIn(ALIASPAK_EXE, other, {"A.TXT"}), other, PakBanner() + Created(kTable), 0,
              {{"A.TXT", source}, {kTable, Header(0)}}, Summary(kTable, 0));
  }
}

// ---- 100,000 lines --------------------------------------------------------------------

// One route and 99,999 values behind it: only start indexes are limited, not values.
TEST(Faults, RouteSourceOf100000Lines) {
  std::string source = "# A1 X\r\n";
  for (int i = 1; i < 100000; ++i) source += "7\r\n";
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", source);
  ExpectRun(RunIn(ROUTEPAK_EXE, dir, {"r.txt"}), dir, RouteBanner() + CreatedBoth(), 0,
            {{"r.txt", source},
             {kListing, Entry("A1", "X", 6, 1)},
             {kData, Values(std::vector<int>(99999, 7))}},
            "");
}

// Nine station aliases, a break and 99,990 reading entries: 100,000 records, every one
// announced and listed back.
TEST(Faults, AliasSourceOf100000Lines) {
  std::string source;
  std::string table = Header(9);
  std::string out;
  std::string listing = Listed("", "", 0, 9);
  for (int i = 1; i <= 9; ++i) {
    const std::string code = "S" + std::to_string(i);
    source += code + " N\r\n";
    table += Record(0, 0, "N", code);
    out += Station("N");
    listing += Listed(code, "N", 0, 0);
  }
  source += "\r\n";
  for (int i = 11; i <= 100000; ++i) {
    source += "R Y 1 2\r\n";
    table += Record(1, 2, "Y", "R");
    out += Reading("Y");
    listing += Listed("R", "Y", 1, 2);
  }
  TempDir dir;
  WriteBytes(dir.path() / "A.TXT", source);
  ExpectRun(RunIn(ALIASPAK_EXE, dir, {"A.TXT"}), dir, PakBanner() + Created(kTable), 0,
            {{"A.TXT", source}, {kTable, table}}, out + Summary(kTable, 9));
  ASSERT_EQ(table.size(), 28u * 100000);
  ExpectRun(RunIn(ALIASLST_EXE, dir, {kTable}), dir, LstBanner(), 0,
            {{"A.TXT", source}, {kTable, table}}, listing);
}

}  // namespace
