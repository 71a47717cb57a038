// routepak, run as a real executable in a scratch directory: standard input in,
// standard output, standard error, exit code and every file left compared byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/expect.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;

// The seven-line example: two routes, their values, and the start index of each.
TEST(RoutepakTest, CompilesTheWorkedExample) {
  TempDir dir;
  std::string source =
      Lines({Sjis("# A1 東京 3"), "12 34", "56", "0", Sjis("# B2 大阪"), "7 8", "0"});
  WriteBytes(dir.path() / "ROUTE.TXT", source);

  RunResult got = Routepak(dir, {"ROUTE.TXT"});

  std::string listing = "A1" + std::string(9, ' ') + Sjis("東京") + std::string(12, ' ') + "   3" +
                        "     1" + kCRLF +  //
                        "B2" + std::string(9, ' ') + Sjis("大阪") + std::string(12, ' ') + "   6" +
                        "     5" + kCRLF;
  ExpectOutcome(got, dir, RouteBanner() + CreatedBoth(), 0,
                {{"ROUTE.TXT", source},
                 {"TEVO_USD.RT", listing},
                 {"TEVO_URT.DAT", Values({12, 34, 56, 0, 7, 8, 0})}});
}

TEST(RoutepakTest, EmptySourceGivesEmptyOutputs) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "");
  ExpectOutcome(Routepak(dir, {"r.txt"}), dir, RouteBanner() + CreatedBoth(), 0,
                {{"r.txt", ""}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", ""}});
}

TEST(RoutepakTest, RefusesAMissingArgument) {
  // An argument of blanks and control bytes only is no argument.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {" \t"}, {""}}) {
    TempDir dir;
    ExpectOutcome(Routepak(dir, args), dir,
                  RouteBanner() + Sjis("入力ファイルを指定してください。\r\n"), 1, {});
  }
}

TEST(RoutepakTest, RefusesAMissingSource) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "adir");
  for (std::string name : {"NOFILE.TXT", "adir", "nodir/r.txt"}) {
    ExpectOutcome(Routepak(dir, {name}), dir,
                  RouteBanner() + Sjis("入力ファイルが見つかりません。\r\n"), 1, {});
  }
}

TEST(RoutepakTest, OnlyTheFirstArgumentCounts) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  ExpectOutcome(Routepak(dir, {"r.txt", "other.txt"}), dir, RouteBanner() + CreatedBoth(), 0,
                {{"r.txt", "5\r\n"}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", Values({5})}});
}

// Old outputs stand beside the source; the answers decide whether they are replaced.
TEST(RoutepakTest, OverwritePromptAcceptsOnlyYAndLowerY) {
  struct Case {
    std::string input;
    bool accepted;
  };
  const Case cases[] = {
      {"Y\r\nY\r\n", true}, {"y\r\ny\r\n", true}, {"Y\ny\n", true}, {"Yes\r\n", false},
      {"N\r\n", false},     {"\r\n", false},      {"", false},      {" Y\r\n", false},
      {"Y \r\n", false},    {"n\r\n", false},
      // What "yes | routepak" gives: more answers than questions.
      {"y\ny\ny\ny\ny\n", true},
  };
  const std::string source = "5\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.input));
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", source);
    WriteBytes(dir.path() / "TEVO_USD.RT", "old listing");
    WriteBytes(dir.path() / "TEVO_URT.DAT", "old data");
    RunResult got = Routepak(dir, {"r.txt"}, c.input);
    if (c.accepted) {
      ExpectOutcome(got, dir, RouteBanner() + Asked("TEVO_USD.RT") + Asked("TEVO_URT.DAT"), 0,
                    {{"r.txt", source}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", Values({5})}});
    } else {
      ExpectOutcome(
          got, dir, RouteBanner() + Asked("TEVO_USD.RT"), 1,
          {{"r.txt", source}, {"TEVO_USD.RT", "old listing"}, {"TEVO_URT.DAT", "old data"}});
    }
  }
}

// -y (or --yes), anywhere among the arguments, answers every question "y": the
// question and the answer stand on the error channel as if typed, standard input is
// not read, and the old files are replaced. Without a source it is no source.
TEST(RoutepakTest, YesOptionAnswersEveryQuestion) {
  const std::string source = "5\r\n";
  const std::vector<std::vector<std::string>> command_lines = {
      {"-y", "r.txt"}, {"r.txt", "--yes"}, {"--yes", "r.txt", "-y"}};
  for (const auto& args : command_lines) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", source);
    WriteBytes(dir.path() / "TEVO_USD.RT", "old listing");
    WriteBytes(dir.path() / "TEVO_URT.DAT", "old data");
    ExpectOutcome(Routepak(dir, args, "N\r\nN\r\n"), dir,
                  RouteBanner() + Asked("TEVO_USD.RT") + "y\r\n" + Asked("TEVO_URT.DAT") + "y\r\n",
                  0, {{"r.txt", source}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", Values({5})}});
  }
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", source);
  WriteBytes(dir.path() / "TEVO_URT.DAT", "old data");
  ExpectOutcome(Routepak(dir, {"r.txt", "-y"}), dir,
                RouteBanner() + Created("TEVO_USD.RT") + Asked("TEVO_URT.DAT") + "y\r\n", 0,
                {{"r.txt", source}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", Values({5})}});
  TempDir empty;
  ExpectOutcome(Routepak(empty, {"-y"}), empty,
                RouteBanner() + Sjis("入力ファイルを指定してください。\r\n"), 1, {});
}

TEST(RoutepakTest, ANoToTheSecondQuestionLeavesBothOldFiles) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  WriteBytes(dir.path() / "TEVO_USD.RT", "old listing");
  WriteBytes(dir.path() / "TEVO_URT.DAT", "old data");
  ExpectOutcome(Routepak(dir, {"r.txt"}, "Y\r\nN\r\n"), dir,
                RouteBanner() + Asked("TEVO_USD.RT") + Asked("TEVO_URT.DAT"), 1,
                {{"r.txt", "5\r\n"}, {"TEVO_USD.RT", "old listing"}, {"TEVO_URT.DAT", "old data"}});
}

TEST(RoutepakTest, AsksOnlyAboutTheFileThatExists) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  WriteBytes(dir.path() / "TEVO_URT.DAT", "old data");
  ExpectOutcome(Routepak(dir, {"r.txt"}, "y\r\n"), dir,
                RouteBanner() + Created("TEVO_USD.RT") + Asked("TEVO_URT.DAT"), 0,
                {{"r.txt", "5\r\n"}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", Values({5})}});
}

// Every data line form, in one source: what it appends, or the warning it gets.
TEST(RoutepakTest, DataLinesAppendQualifyingValuesAndWarnOtherwise) {
  const std::vector<std::string> lines = {
      "3 4 5",       // 1: 3, 4 (the third token is ignored)
      "0 5",         // 2: the single 0
      "00",          // 3: warning (value1 is 0)
      "00 5",        // 4: warning
      "007 8",       // 5: 7, 8
      "5",           // 6: 5
      "5 0",         // 7: 5
      "5 x",         // 8: 5 ("x" counts as 0)
      "5 -3",        // 9: warning
      "12,34",       // 10: warning (the first token is no number)
      "-5 3",        // 11: warning (no digit first)
      "+5 3",        // 12: warning
      "40000 1",     // 13: warning (wraps to -25536)
      "70000\t2",    // 14: 4464, 2
      "9 $10",       // 15: 9, 16
      "2147483648",  // 16: warning (too large: 0)
      "",            // 17: silent
      " \t ",        // 18: warning (no token)
      "; 1 2 3",     // 19: comment
      "x",           // 20: warning
  };
  TempDir dir;
  std::string source = Lines(lines);
  WriteBytes(dir.path() / "DATA.TXT", source);
  std::string warnings;
  for (int line : {3, 4, 9, 10, 11, 12, 13, 16, 18, 20}) warnings += Warning("DATA.TXT", line);
  ExpectOutcome(Routepak(dir, {"DATA.TXT"}), dir, RouteBanner() + CreatedBoth() + warnings, 0,
                {{"DATA.TXT", source},
                 {"TEVO_USD.RT", ""},
                 {"TEVO_URT.DAT", Values({3, 4, 0, 7, 8, 5, 5, 5, 4464, 2, 9, 16})}});
}

TEST(RoutepakTest, RouteEntryFieldsAndTheirCuts) {
  // Name tokens with kanji around byte 14: "a" + 7 kanji puts a lead byte at 14,
  // "ab" + 7 kanji puts a second byte there.
  const std::string lead_at_14 = "a" + Sjis("東京大阪名古屋");    // 15 bytes
  const std::string trail_at_14 = "ab" + Sjis("東京大阪名古屋");  // 16 bytes
  const std::string exactly_14 = Sjis("東京大阪名古屋");          // 14 bytes
  const std::vector<std::string> lines = {
      Sjis("#A1 東京 3"),                 // 1: "#A1" dropped: code 東京, name 3, kind 6
      "# A1",                             // 2: warning (no name)
      "#",                                // 3: warning
      "# CODE12345678 N 12",              // 4: code cut to 9 bytes, kind 1
      "# K1 " + lead_at_14 + " A",        // 5: name cut to 13 bytes, kind 17
      "# K2 " + trail_at_14 + " +",       // 6: name cut to 14 bytes, kind 251
      "# K3 " + exactly_14 + " 0 extra",  // 7: whole name, kind 0
      "1 2",                              // 8
      Sjis("# K4 表ソ"),                  // 9: start index 3, kind 6
  };
  TempDir dir;
  std::string source = Lines(lines);
  WriteBytes(dir.path() / "r.txt", source);
  std::string listing = Entry(Sjis("東京"), "3", 6, 1) + Entry("CODE12345", "N", 1, 1) +
                        Entry("K1", lead_at_14.substr(0, 13), 17, 1) +
                        Entry("K2", trail_at_14.substr(0, 14), 251, 1) +
                        Entry("K3", exactly_14, 0, 1) + Entry("K4", Sjis("表ソ"), 6, 3);
  ExpectOutcome(Routepak(dir, {"r.txt"}), dir,
                RouteBanner() + CreatedBoth() + Warning("r.txt", 2) + Warning("r.txt", 3), 0,
                {{"r.txt", source}, {"TEVO_USD.RT", listing}, {"TEVO_URT.DAT", Values({1, 2})}});
}

TEST(RoutepakTest, WarningNamesTheSourceAsTypedAndTheLineNumber) {
  TempDir dir;
  std::vector<std::string> lines(11, "; comment");
  lines.push_back("?");
  std::string source = Lines(lines);
  WriteBytes(dir.path() / "ROUTE.TXT", source);
  ExpectOutcome(Routepak(dir, {"ROUTE.TXT"}), dir,
                RouteBanner() + CreatedBoth() +
                    Sjis("[警告] ROUTE.TXT: line No.   12: 内容を無視しました。\r\n"),
                0, {{"ROUTE.TXT", source}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", ""}});
}

// Lines end at CR, CR LF or LF alone; 0x1A ends the source; long lines are cut.
TEST(RoutepakTest, LineEndsEndOfTextAndLongLines) {
  TempDir dir;
  std::string long_line = "?" + std::string(299, 'x');  // warned once, as one line
  std::string source = Sjis("# A1 東京\n") + "1 2\r" + "?\n\r" + "3\r\n" + long_line + "\n" +
                       "?\r\n" + "4" + "\x1A" + "5\r\n";
  WriteBytes(dir.path() / "r.txt", source);
  // Lines: 1 entry, 2 data, 3 "?", 4 empty, 5 data, 6 long "?", 7 "?", 8 "4" before 0x1A.
  ExpectOutcome(Routepak(dir, {"r.txt"}), dir,
                RouteBanner() + CreatedBoth() + Warning("r.txt", 3) + Warning("r.txt", 6) +
                    Warning("r.txt", 7),
                0,
                {{"r.txt", source},
                 {"TEVO_USD.RT", Entry("A1", Sjis("東京"), 6, 1)},
                 {"TEVO_URT.DAT", Values({1, 2, 3, 4})}});
}

TEST(RoutepakTest, UnixLineEndsCompileLikeDosLineEnds) {
  TempDir dir;
  std::string lf = Sjis("# A1 東京 3\n12 34\n56\n0\n# B2 大阪\n7 8\n0\n");
  WriteBytes(dir.path() / "unix.txt", lf);
  RunResult got = Routepak(dir, {"unix.txt"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(Show(got.err), Show(RouteBanner() + CreatedBoth()));
  EXPECT_EQ(ReadBytes(dir.path() / "TEVO_USD.RT"),
            Entry("A1", Sjis("東京"), 3, 1) + Entry("B2", Sjis("大阪"), 6, 5));
  EXPECT_EQ(ReadBytes(dir.path() / "TEVO_URT.DAT"), Values({12, 34, 56, 0, 7, 8, 0}));
}

// The outputs go beside the source; a kanji ending in 0x5C is no directory separator.
TEST(RoutepakTest, OutputsGoIntoTheSourceDirectory) {
  TempDir dir;
  const std::string name = "sub/" + Sjis("表") + ".txt";
  WriteBytes(dir.path() / "sub" / (Sjis("表") + ".txt"), "5\r\n");
  ExpectOutcome(Routepak(dir, {name}), dir, RouteBanner() + CreatedBoth("sub/"), 0,
                {{name, "5\r\n"}, {"sub/TEVO_USD.RT", ""}, {"sub/TEVO_URT.DAT", Values({5})}});
}

TEST(RoutepakTest, NamesAreUsedWholeWithBlanksAndAnyLength) {
  TempDir dir;
  const std::string blank_name = "my route.txt";
  const std::string long_dir = std::string(100, 'd');
  const std::string long_name = long_dir + "/" + std::string(120, 'n') + ".txt";
  WriteBytes(dir.path() / blank_name, "?\r\n");
  WriteBytes(dir.path() / long_name, "7\r\n");
  ExpectOutcome(
      Routepak(dir, {blank_name}), dir, RouteBanner() + CreatedBoth() + Warning(blank_name, 1), 0,
      {{blank_name, "?\r\n"}, {long_name, "7\r\n"}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", ""}});
  RunResult got = Routepak(dir, {long_name});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(Show(got.err), Show(RouteBanner() + CreatedBoth(long_dir + "/")));
  EXPECT_EQ(ReadBytes(dir.path() / long_dir / "TEVO_URT.DAT"), Values({7}));
}

// A source that is one of the outputs would be emptied before it is read.
TEST(RoutepakTest, RefusesASourceThatIsAnOutput) {
  TempDir dir;
  WriteBytes(dir.path() / "TEVO_USD.RT", "5\r\n");
  ExpectOutcome(Routepak(dir, {"TEVO_USD.RT"}, "Y\r\nY\r\n"), dir,
                RouteBanner() + Sjis("TEVO_USD.RT は入力ファイルと同じファイルです。\r\n"), 1,
                {{"TEVO_USD.RT", "5\r\n"}});

  // The same file under another name: a hard link.
  TempDir other;
  WriteBytes(other.path() / "sub" / "r.txt", "5\r\n");
  std::filesystem::create_hard_link(other.path() / "sub" / "r.txt",
                                    other.path() / "sub" / "TEVO_URT.DAT");
  ExpectOutcome(Routepak(other, {"sub/r.txt"}, "Y\r\nY\r\n"), other,
                RouteBanner() + Sjis("sub/TEVO_URT.DAT は入力ファイルと同じファイルです。\r\n"), 1,
                {{"sub/r.txt", "5\r\n"}, {"sub/TEVO_URT.DAT", "5\r\n"}});
}

TEST(RoutepakTest, LineNumbersDoNotWrap) {
  TempDir dir;
  std::string source;
  for (int i = 1; i < 100000; ++i) source += ";\r\n";
  source += "?\r\n";
  WriteBytes(dir.path() / "r.txt", source);
  RunResult got = Routepak(dir, {"r.txt"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(Show(got.err), Show(RouteBanner() + CreatedBoth() +
                                Sjis("[警告] r.txt: line No.100000: 内容を無視しました。\r\n")));
}

// A start index must fit the listing's signed 16-bit field: 32767 does, 32768 does not.
TEST(RoutepakTest, StopsBeforeAStartIndexPast32767) {
  for (bool one_more : {false, true}) {
    SCOPED_TRACE(one_more);
    TempDir dir;
    std::string source = "# A0 X\r\n";                    // line 1
    for (int i = 0; i < 16383; ++i) source += "1 1\r\n";  // lines 2 to 16384
    if (one_more) source += "1\r\n";                      // line 16385
    source += "# A1 Y\r\n";
    WriteBytes(dir.path() / "r.txt", source);
    RunResult got = Routepak(dir, {"r.txt"});
    std::vector<int> values(one_more ? 32767 : 32766, 1);
    std::string listing = Entry("A0", "X", 6, 1);
    if (!one_more) {
      ExpectOutcome(got, dir, RouteBanner() + CreatedBoth(), 0,
                    {{"r.txt", source},
                     {"TEVO_USD.RT", listing + Entry("A1", "Y", 6, 32767)},
                     {"TEVO_URT.DAT", Values(values)}});
    } else {
      ExpectOutcome(
          got, dir,
          RouteBanner() + CreatedBoth() +
              Sjis("[エラー] r.txt: line No.16386: 開始位置が 32767 を超えます。\r\n"),
          1, {{"r.txt", source}, {"TEVO_USD.RT", listing}, {"TEVO_URT.DAT", Values(values)}});
    }
  }
}

// Replacing a read-only output fails after the answer: error 5, the old file kept.
TEST(RoutepakTest, ReadOnlyOutputStopsWithError5) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  WriteBytes(dir.path() / "TEVO_USD.RT", "old listing");
  std::filesystem::permissions(dir.path() / "TEVO_USD.RT", std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::others_read);
  ExpectOutcome(Routepak(dir, {"r.txt"}, "Y\r\n"), dir,
                RouteBanner() + Asked("TEVO_USD.RT") + Created("TEVO_URT.DAT"), 5,
                {{"r.txt", "5\r\n"}, {"TEVO_USD.RT", "old listing"}},
                "Runtime error 005 at 0002:0006.\r\n");
}

// A full disk part-way: the report is the last line of redirected standard output,
// the data file keeps the records written, the listing only its delivered blocks.
TEST(RoutepakTest, DiskFullStopsWithError101AndTheReportLast) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to fill the disk with";
#endif
  TempDir dir;
  std::string source = Lines({"# A1 X"});
  for (int i = 0; i < 60; ++i) source += "5\r\n";
  WriteBytes(dir.path() / "r.txt", source);
  ChildRun child = ToolChild(ROUTEPAK_EXE, dir, {"r.txt"});
  child.stdout_path = (dir.path() / "out.txt").string();
  child.file_size_limit = 100;
  RunResult got = ::Run(child);
  EXPECT_EQ(got.exit_code, 101);
  EXPECT_EQ(Show(got.err), Show(RouteBanner() + CreatedBoth()));
  EXPECT_TRUE(SameFiles({{"r.txt", source},
                         {"TEVO_USD.RT", ""},
                         {"TEVO_URT.DAT", Values(std::vector<int>(50, 5))},
                         {"out.txt", "Runtime error 101 at 0002:000D.\r\n"}},
                        Snapshot(dir.path())));
}

TEST(RoutepakTest, KeyboardBreakAtThePromptEndsWith255AndNoReport) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  WriteBytes(dir.path() / "TEVO_USD.RT", "old listing");
  ChildRun child = ToolChild(ROUTEPAK_EXE, dir, {"r.txt"});
  child.interrupt_when_stderr_has = "[Y/N] ";
  RunResult got = ::Run(child);
  ExpectOutcome(got, dir, RouteBanner() + Asked("TEVO_USD.RT"), 255,
                {{"r.txt", "5\r\n"}, {"TEVO_USD.RT", "old listing"}});
}

TEST(RoutepakTest, ErrorChannelOnAFullDeviceStopsWith101) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no full device (nor /bin/sh)";
#endif
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  ChildRun child;
  child.exe = "/bin/sh";
  child.args = {"-c", std::string("exec \"") + ROUTEPAK_EXE + "\" r.txt 2>/dev/full"};
  child.cwd = dir.path();
  RunResult got = ::Run(child);
  EXPECT_EQ(got.exit_code, 101);
  EXPECT_EQ(Show(got.out), Show("Runtime error 101 at 0002:0001.\r\n"));
  EXPECT_TRUE(SameFiles({{"r.txt", "5\r\n"}}, Snapshot(dir.path())));
}

}  // namespace
