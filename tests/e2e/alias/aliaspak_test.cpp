// aliaspak, run as a real executable in a scratch directory: standard input in,
// standard output, standard error, exit code and every file left compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/expect.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;

const std::string kTable = "TEVO_USD.DAT";

TEST(aliaspak, RefusesAMissingArgument) {
  // An argument of blanks and control bytes only is no argument.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {" \t"}, {""}}) {
    TempDir dir;
    ExpectOutcome(Aliaspak(dir, args), dir,
                  PakBanner() + Sjis("入力ファイルを指定してください。\r\n"), 1, {}, "");
  }
}

TEST(aliaspak, RefusesAMissingSourceNamingItAsTyped) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "adir");
  for (std::string name : {"NOFILE.TXT", "adir", "nodir/a.txt"}) {
    SCOPED_TRACE(name);
    ExpectOutcome(Aliaspak(dir, {name}), dir, PakBanner() + name + Sjis(" が見つかりません。\r\n"),
                  1, {}, "");
  }
}

// Creating the table over the source would destroy the source before it is read.
TEST(aliaspak, RefusesASourceThatIsTheTableBeforeAnyQuestion) {
  struct Case {
    std::string argument;
    std::string link;  // another name of the same file, or empty
    std::string table_path;
  };
  const Case cases[] = {
      {kTable, "", kTable},
      {"./" + kTable, "", "./" + kTable},
      {"ALIAS.TXT", kTable, kTable},  // a hard link: same file, other name
  };
  const std::string source = "1234 TOKYO\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    TempDir dir;
    Files files = {{c.link.empty() ? kTable : "ALIAS.TXT", source}};
    WriteBytes(dir.path() / files.begin()->first, source);
    if (!c.link.empty()) {
      std::filesystem::create_hard_link(dir.path() / "ALIAS.TXT", dir.path() / c.link);
      files[c.link] = source;
    }
    ExpectOutcome(Aliaspak(dir, {c.argument}, "Y\r\n"), dir,
                  PakBanner() + c.table_path + Sjis(" は入力ファイルと同じファイルです。\r\n"), 1,
                  files, "");
  }
}

// The worked examples: a header counting three station aliases, the record of
// "1234 東京 2 15", and the announcement of "TOKYO" with its 14-byte name column.
TEST(aliaspak, CompilesTheWorkedExamples) {
  TempDir dir;
  std::string source = Lines({Sjis("1234 東京 2 15"), "1235 OSAKA", "1236 TOKYO 7 -2"});
  WriteBytes(dir.path() / "A.TXT", source);

  RunResult got = Aliaspak(dir, {"A.TXT", "ignored.txt"});

  const std::string header =
      std::string("\x00\x03\x00\x00", 4) + Blanks(14) + std::string("\x00", 1) + Blanks(9);
  // 東京 is 93 8C 8B 9E in Shift-JIS.
  const std::string tokyo = std::string("\x02\x0F\x00\x04\x93\x8C\x8B\x9E", 8) + Blanks(10) +
                            std::string("\x04") + "1234" + Blanks(5);
  const std::string table =
      header + tokyo + Record(0, 0, "OSAKA", "1235") + Record(7, -2, "TOKYO", "1236");
  const std::string out =
      Sjis("東京") + Blanks(10) + Sjis("を発着駅エイリアスとして登録\r\n") +  //
      "OSAKA" + Blanks(9) + Sjis("を発着駅エイリアスとして登録\r\n") +        //
      "TOKYO" + Blanks(9) + Sjis("を発着駅エイリアスとして登録\r\n") +        //
      Sjis("TEVO_USD.DAT を出力しました。\r\n発着駅エイリアスの個数は 3 個でした。\r\n");
  ExpectOutcome(got, dir, PakBanner() + Created(kTable), 0, {{"A.TXT", source}, {kTable, table}},
                out);
}

TEST(aliaspak, EmptySourceGivesTheHeaderAlone) {
  // An empty file, and a lone line end (one empty line: a break with nothing behind it).
  for (std::string source : {"", "\r\n"}) {
    SCOPED_TRACE(Show(source));
    TempDir dir;
    WriteBytes(dir.path() / "A.TXT", source);
    ExpectOutcome(
        Aliaspak(dir, {"A.TXT"}), dir, PakBanner() + Created(kTable), 0,
        {{"A.TXT", source}, {kTable, Header(0)}},
        Sjis("TEVO_USD.DAT を出力しました。\r\n発着駅エイリアスの個数は 0 個でした。\r\n"));
  }
}

// The lines before the first line without a code or a name are station aliases, every
// later line is a reading entry; a break itself writes and announces nothing.
TEST(aliaspak, SectionBreaks) {
  struct Entry {
    std::string code, name;
    bool station;
  };
  struct Case {
    const char* what;
    std::string source;
    std::vector<Entry> entries;
  };
  const Entry a{"A1", "aa", true}, b_station{"B2", "bb", true}, b_reading{"B2", "bb", false},
      c_reading{"C3", "cc", false}, a_reading{"A1", "aa", false};
  const Case cases[] = {
      {"empty line", "A1 aa\r\n\r\nB2 bb\r\n", {a, b_reading}},
      {"blanks and tabs", "A1 aa\r\n \t  \r\nB2 bb\r\n", {a, b_reading}},
      {"one token", "A1 aa\r\nX\r\nB2 bb\r\n", {a, b_reading}},
      {"break first", "\r\nA1 aa\r\nB2 bb\r\n", {a_reading, b_reading}},
      {"several breaks", "A1 aa\r\n\r\nB2 bb\r\nX\r\nC3 cc\r\n", {a, b_reading, c_reading}},
      {"trailing empty line", "A1 aa\r\nB2 bb\r\n\r\n", {a, b_station}},
      {"no final line end", "A1 aa\r\nB2 bb", {a, b_station}},
      {"LF line ends", "A1 aa\nB2 bb\n\nC3 cc\n", {a, b_station, c_reading}},
      {"tabs and further tokens", "A1\taa\t0\t0\textra\r\nB2 bb 0 0 x y\r\n", {a, b_station}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBytes(dir.path() / "A.TXT", c.source);
    std::string records, out;
    int count = 0;
    for (const Entry& e : c.entries) {
      records += Record(0, 0, e.name, e.code);
      out += e.station ? Station(e.name) : Reading(e.name);
      count += e.station ? 1 : 0;
    }
    ExpectOutcome(Aliaspak(dir, {"A.TXT"}), dir, PakBanner() + Created(kTable), 0,
                  {{"A.TXT", c.source}, {kTable, Header(count) + records}},
                  out + Summary(kTable, count));
  }
}

// The kind keeps the low 8 bits of the number read, the number its low 16 bits; text
// that is no number is 0.
TEST(aliaspak, ConvertsKindAndNumber) {
  struct Case {
    std::string kind, number;
    int stored_kind, stored_number;
  };
  const Case cases[] = {
      {"300", "40000", 44, -25536}, {"-1", "70000", 255, 4464},    {"$1F", "1.5", 31, 0},
      {"A", "$FFFF", 0, -1},        {"$1f", "-32768", 31, -32768}, {"", "", 0, 0},
  };
  TempDir dir;
  std::string source, table, out;
  int n = 0;
  for (const Case& c : cases) {
    std::string code = "C" + std::to_string(++n);
    source += code + " N " + c.kind + " " + c.number + kCRLF;
    table += Record(c.stored_kind, c.stored_number, "N", code);
    out += Station("N");
  }
  WriteBytes(dir.path() / "A.TXT", source);
  ExpectOutcome(Aliaspak(dir, {"A.TXT"}), dir, PakBanner() + Created(kTable), 0,
                {{"A.TXT", source}, {kTable, Header(n) + table}}, out + Summary(kTable, n));
  // Kind and number bytes of the first and fourth records, as stored.
  std::string got = ReadBytes(dir.path() / kTable);
  ASSERT_EQ(got.size(), 28u * (1 + n));
  EXPECT_EQ(Show(got.substr(28, 3)), Show("\x2C\x40\x9C"));
  EXPECT_EQ(Show(got.substr(28 * 4, 3)), Show(std::string("\x00\xFF\xFF", 3)));
}

// Codes keep 9 bytes, names 14, counted in bytes: a kanji across byte 14 keeps only
// its lead byte.
TEST(aliaspak, CutsOverlongCodesAndNamesByteWise) {
  const std::string long_name = Sjis("A東京駅前大通公園北B");  // 20 bytes
  ASSERT_EQ(long_name.size(), 20u);
  const std::string cut_name = long_name.substr(0, 14);
  EXPECT_EQ(cut_name.back(), Sjis("公")[0]);          // byte 14 is a lead byte
  const std::string name14 = Sjis("東京大阪名古屋");  // exactly 14 bytes
  TempDir dir;
  std::string source = Lines({"123456789012 NAME", "C1 " + long_name, "123456789 " + name14});
  WriteBytes(dir.path() / "A.TXT", source);
  std::string table = Header(3) + Record(0, 0, "NAME", "123456789") + Record(0, 0, cut_name, "C1") +
                      Record(0, 0, name14, "123456789");
  std::string out = Station("NAME") + cut_name + Sjis("を発着駅エイリアスとして登録\r\n") + name14 +
                    Sjis("を発着駅エイリアスとして登録\r\n");
  ExpectOutcome(Aliaspak(dir, {"A.TXT"}), dir, PakBanner() + Created(kTable), 0,
                {{"A.TXT", source}, {kTable, table}}, out + Summary(kTable, 3));
}

TEST(aliaspak, OverwritePrompt) {
  struct Case {
    std::string input;
    bool accepted;
  };
  const Case cases[] = {
      {"Y\r\n", true}, {"y\n", true}, {"n\r\n", false}, {"", false}, {"Yes\r\n", false}};
  const std::string source = "1234 TOKYO\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.input));
    TempDir dir;
    WriteBytes(dir.path() / "A.TXT", source);
    WriteBytes(dir.path() / kTable, "old table");
    RunResult got = Aliaspak(dir, {"A.TXT"}, c.input);
    if (c.accepted) {
      ExpectOutcome(got, dir, PakBanner() + Asked(kTable), 0,
                    {{"A.TXT", source}, {kTable, Header(1) + Record(0, 0, "TOKYO", "1234")}},
                    Station("TOKYO") + Summary(kTable, 1));
    } else {
      ExpectOutcome(got, dir, PakBanner() + Asked(kTable), 1,
                    {{"A.TXT", source}, {kTable, "old table"}}, "");
    }
  }
}

// --yes answers the question "y" on the error channel and reads no answer.
TEST(aliaspak, YesOptionAnswersTheQuestion) {
  const std::string source = "1234 TOKYO\r\n";
  TempDir dir;
  WriteBytes(dir.path() / "A.TXT", source);
  WriteBytes(dir.path() / kTable, "old table");
  ExpectOutcome(Aliaspak(dir, {"--yes", "A.TXT"}, "n\r\n"), dir,
                PakBanner() + Asked(kTable) + "y\r\n", 0,
                {{"A.TXT", source}, {kTable, Header(1) + Record(0, 0, "TOKYO", "1234")}},
                Station("TOKYO") + Summary(kTable, 1));
}

TEST(aliaspak, TwoRunsGiveByteIdenticalTables) {
  TempDir dir;
  std::string source = Lines({Sjis("1234 東京 2 15"), "12 OSAKA", "", Sjis("1 とうきょう 3 4")});
  WriteBytes(dir.path() / "A.TXT", source);
  ASSERT_EQ(Aliaspak(dir, {"A.TXT"}).exit_code, 0);
  std::string first = ReadBytes(dir.path() / kTable);
  RunResult again = Aliaspak(dir, {"A.TXT"}, "Y\r\n");
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(Show(ReadBytes(dir.path() / kTable)), Show(first));
  EXPECT_EQ(first.size(), 28u * 4);
}

// The table goes beside the source; a kanji whose second byte is 0x5C (表, ソ) is
// part of its name, not a directory separator.
TEST(aliaspak, PutsTheTableInTheSourceDirectory) {
  for (std::string dir_part : {std::string(), std::string("sub/"), "sub/" + Sjis("ソ") + "/"}) {
    SCOPED_TRACE(Show(dir_part));
    TempDir dir;
    const std::string name = dir_part + Sjis("表") + ".txt";
    const std::string table_path = dir_part + kTable;
    WriteBytes(dir.path() / name, "1 X\r\n");
    ExpectOutcome(Aliaspak(dir, {name}), dir, PakBanner() + Created(table_path), 0,
                  {{name, "1 X\r\n"}, {table_path, Header(1) + Record(0, 0, "X", "1")}},
                  Station("X") + Summary(table_path, 1));
  }
}

// Replacing a read-only table fails after the answer: error 5, the old table kept.
TEST(aliaspak, ReadOnlyTableStopsWithError5) {
  TempDir dir;
  WriteBytes(dir.path() / "A.TXT", "1 X\r\n");
  WriteBytes(dir.path() / kTable, "old table");
  std::filesystem::permissions(dir.path() / kTable, std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
  ExpectOutcome(Aliaspak(dir, {"A.TXT"}, "Y\r\n"), dir, PakBanner() + Asked(kTable), 5,
                {{"A.TXT", "1 X\r\n"}, {kTable, "old table"}},
                "Runtime error 005 at 0003:0006.\r\n");
}

// The header counts the station aliases in a signed 16-bit field: 32767 fit, one more
// stops the run before any count could wrap, leaving the placeholder header.
TEST(aliaspak, StationAliasCountStopsAt32767) {
  for (bool one_more : {false, true}) {
    SCOPED_TRACE(one_more);
    TempDir dir;
    std::string source, table, out;
    for (int i = 0; i < 32767; ++i) {
      source += "S X\r\n";
      table += Record(0, 0, "X", "S");
      out += Station("X");
    }
    if (one_more) {
      source += "T Y\r\n";
    } else {
      source += "\r\nR Z\r\n";  // reading entries are not counted
      table += Record(0, 0, "Z", "R");
      out += Reading("Z");
    }
    WriteBytes(dir.path() / "A.TXT", source);
    RunResult got = Aliaspak(dir, {"A.TXT"});
    if (!one_more) {
      ExpectOutcome(got, dir, PakBanner() + Created(kTable), 0,
                    {{"A.TXT", source}, {kTable, Header(32767) + table}},
                    out + Summary(kTable, 32767));
      EXPECT_EQ(Show(ReadBytes(dir.path() / kTable).substr(0, 3)),
                Show(std::string("\x00\xFF\x7F", 3)));
    } else {
      ExpectOutcome(got, dir,
                    PakBanner() + Created(kTable) +
                        Sjis("[エラー] 発着駅エイリアスが 32767 個を超えます。\r\n"),
                    1, {{"A.TXT", source}, {kTable, Header(0) + table}}, out);
    }
  }
}

// Standard output on a full device: the record is in the table before its
// announcement fails.
TEST(aliaspak, FullStandardOutputStopsWith101) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no full device";
#endif
  TempDir dir;
  WriteBytes(dir.path() / "A.TXT", "1234 TOKYO\r\n5 OSAKA\r\n");
  ChildRun child = ToolChild(ALIASPAK_EXE, dir, {"A.TXT"});
  child.stdout_path = "/dev/full";
  ExpectOutcome(
      ::Run(child), dir, PakBanner() + Created(kTable), 101,
      {{"A.TXT", "1234 TOKYO\r\n5 OSAKA\r\n"}, {kTable, Header(0) + Record(0, 0, "TOKYO", "1234")}},
      "");
}

// A full disk part-way through a record: the table keeps the placeholder header, the
// whole records before, and the part of the record that fitted; standard output has
// the announcements made and the report last.
TEST(aliaspak, DiskFullPartWayThroughARecordStopsWith101) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to fill the disk with";
#endif
  TempDir dir;
  std::string source = Lines({"1 A", "2 B", "3 C", "4 D"});
  WriteBytes(dir.path() / "A.TXT", source);
  ChildRun child = ToolChild(ALIASPAK_EXE, dir, {"A.TXT"});
  child.file_size_limit = 28 * 3 + 10;
  std::string whole =
      Header(0) + Record(0, 0, "A", "1") + Record(0, 0, "B", "2") + Record(0, 0, "C", "3");
  ExpectOutcome(::Run(child), dir, PakBanner() + Created(kTable), 101,
                {{"A.TXT", source}, {kTable, whole.substr(0, 28 * 3 + 10)}},
                Station("A") + Station("B") + "Runtime error 101 at 0003:000B.\r\n");
}

// The example source in examples/ compiles without a message.
TEST(aliaspak, CompilesTheExampleSource) {
  TempDir dir;
  std::string source = ReadBytes(std::filesystem::path(EXAMPLES_DIR) / "ALIAS.TXT");
  WriteBytes(dir.path() / "ALIAS.TXT", source);
  RunResult got = Aliaspak(dir, {"ALIAS.TXT"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(Show(got.err), Show(PakBanner() + Created(kTable)));
  std::string table = ReadBytes(dir.path() / kTable);
  // Eight station aliases, then six reading entries.
  EXPECT_EQ(table.size(), 28u * (1 + 8 + 6));
  EXPECT_EQ(Show(table.substr(0, 28)), Show(Header(8)));
  EXPECT_TRUE(got.out.ends_with(Summary(kTable, 8))) << Show(got.out);
}

}  // namespace
