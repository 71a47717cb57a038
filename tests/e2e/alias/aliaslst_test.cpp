// aliaslst, run as a real executable in a scratch directory: the listing on standard
// output, banner and refusals on standard error, the exit code, and the table unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/expect.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;

TEST(aliaslst, RefusesAMissingArgument) {
  // Arguments of blanks and control bytes only are no arguments.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"  ", "\t"}, {""}}) {
    TempDir dir;
    ExpectOutcome(Aliaslst(dir, args), dir,
                  LstBanner() + Sjis("ファイル名を指定してください。\r\n"), 1, {}, "");
  }
}

TEST(aliaslst, RefusesAMissingTableWithoutNamingIt) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "adir");
  // aliaslst asks nothing: -y is no option of its own but a name like any other.
  for (std::string name : {"NOFILE.DAT", "adir", "nodir/TEVO_USD.DAT", "-y"}) {
    SCOPED_TRACE(name);
    ExpectOutcome(Aliaslst(dir, {name}), dir, LstBanner() + Sjis("ファイルが見つかりません。\r\n"),
                  1, {}, "");
  }
}

// The two worked examples, in bytes: the header of a table with three station aliases
// and the record of code "1234", name 東京 (93 8C 8B 9E), kind 2, number 15.
TEST(aliaslst, ListsTheWorkedExamples) {
  TempDir dir;
  const std::string table = std::string("\x00\x03\x00\x00", 4) + Blanks(14) +
                            std::string("\x00", 1) + Blanks(9) +
                            std::string("\x02\x0F\x00\x04\x93\x8C\x8B\x9E", 8) + Blanks(10) +
                            std::string("\x04") + "1234" + Blanks(5);
  WriteBytes(dir.path() / "T.DAT", table);
  const std::string header_line = Blanks(9) + "\t" + Blanks(14) + "\t" + "\x20\x20\x30" + "\t" +
                                  "\x20\x20\x20\x20\x33" + "\r\n";
  const std::string tokyo_line = "\x31\x32\x33\x34" + Blanks(5) + "\t" + "\x93\x8C\x8B\x9E" +
                                 Blanks(10) + "\t" + "\x20\x20\x32" + "\t" +
                                 "\x20\x20\x20\x31\x35" + "\r\n";
  ASSERT_EQ(header_line.size(), 36u);
  ASSERT_EQ(tokyo_line.size(), 36u);
  ExpectOutcome(Aliaslst(dir, {"T.DAT"}), dir, LstBanner(), 0, {{"T.DAT", table}},
                header_line + tokyo_line);
}

// One line per whole 28-byte record; a partial record at the end is not listed.
TEST(aliaslst, ListsOnlyWholeRecords) {
  const std::string record = Record(1, 2, "NAME", "CODE");
  struct Case {
    std::string bytes;
    std::string listing;
  };
  const Case cases[] = {
      {"", ""},
      {Header(0).substr(0, 27), ""},
      {Header(0), Listed("", "", 0, 0)},
      {Header(0) + record + "\x01\x02\x03\x04",
       Listed("", "", 0, 0) + Listed("CODE", "NAME", 1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    TempDir dir;
    WriteBytes(dir.path() / "T.DAT", c.bytes);
    ExpectOutcome(Aliaslst(dir, {"T.DAT"}), dir, LstBanner(), 0, {{"T.DAT", c.bytes}}, c.listing);
  }
}

// Field values at the edges of their widths, each record listed by its own line.
TEST(aliaslst, ListsFieldsInTheirColumns) {
  const std::string name14 = Sjis("東京大阪名古屋");
  const std::string lone_lead = Sjis("A東京駅前大通公園").substr(0, 14);  // ends in 0x8C
  struct Case {
    std::string record;
    std::string line;
  };
  const Case cases[] = {
      {Record(255, -1, "N", "C"), "C" + Blanks(8) + "\tN" + Blanks(13) + "\t255\t   -1\r\n"},
      {Record(0, 32767, "N", "C"), "C" + Blanks(8) + "\tN" + Blanks(13) + "\t  0\t32767\r\n"},
      {Record(9, -9999, "N", "C"), "C" + Blanks(8) + "\tN" + Blanks(13) + "\t  9\t-9999\r\n"},
      // Below -9999 the number takes 6 bytes and the line 37.
      {Record(9, -32768, "N", "C"), "C" + Blanks(8) + "\tN" + Blanks(13) + "\t  9\t-32768\r\n"},
      // A 9-byte code and a 14-byte name are followed directly by the TAB.
      {Record(1, 1, name14, "123456789"), "123456789\t" + name14 + "\t  1\t    1\r\n"},
      {Record(1, 1, lone_lead, "C"), "C" + Blanks(8) + "\t" + lone_lead + "\t  1\t    1\r\n"},
  };
  std::string table, listing;
  for (const Case& c : cases) {
    table += c.record;
    listing += c.line;
  }
  EXPECT_EQ(cases[3].line.size(), 37u);
  TempDir dir;
  WriteBytes(dir.path() / "T.DAT", table);
  ExpectOutcome(Aliaslst(dir, {"T.DAT"}), dir, LstBanner(), 0, {{"T.DAT", table}}, listing);
}

// What stands behind a stored length never shows; a length above the capacity counts
// as the capacity.
TEST(aliaslst, IgnoresFillBytesAndCapsStoredLengths) {
  std::string zero_fill = Record(3, 4, "AB", "X");
  for (std::size_t i = 6; i < 18; ++i) zero_fill[i] = '\0';
  for (std::size_t i = 20; i < 28; ++i) zero_fill[i] = '\0';
  std::string overlong = Record(5, 6, "abcdefghijklmn", "123456789");
  overlong[3] = static_cast<char>(200);  // name length
  overlong[18] = static_cast<char>(12);  // code length
  TempDir dir;
  WriteBytes(dir.path() / "T.DAT", zero_fill + overlong);
  ExpectOutcome(Aliaslst(dir, {"T.DAT"}), dir, LstBanner(), 0, {{"T.DAT", zero_fill + overlong}},
                Listed("X", "AB", 3, 4) + Listed("123456789", "abcdefghijklmn", 5, 6));
}

// The table is opened for reading only: a read-only table lists, and stays as it was.
TEST(aliaslst, ListsAReadOnlyTable) {
  TempDir dir;
  const std::string table = Header(1) + Record(2, 15, "TOKYO", "1234");
  WriteBytes(dir.path() / "T.DAT", table);
  const auto read_only = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                         std::filesystem::perms::others_read;
  std::filesystem::permissions(dir.path() / "T.DAT", read_only);
  ExpectOutcome(Aliaslst(dir, {"T.DAT"}), dir, LstBanner(), 0, {{"T.DAT", table}},
                Listed("", "", 0, 1) + Listed("1234", "TOKYO", 2, 15));
  EXPECT_EQ(std::filesystem::status(dir.path() / "T.DAT").permissions(), read_only);
}

// Listing twice gives the same bytes and leaves the table untouched; the name is used
// whole, blanks included, and further arguments are ignored.
TEST(aliaslst, ListingIsRepeatableAndChangesNothing) {
  TempDir dir;
  const std::string table = Header(1) + Record(2, 15, "TOKYO", "1234") + "xyz";
  WriteBytes(dir.path() / "my table.dat", table);
  const std::string listing = Listed("", "", 0, 1) + Listed("1234", "TOKYO", 2, 15);
  for (int run = 0; run < 2; ++run) {
    ExpectOutcome(Aliaslst(dir, {"my table.dat", "NOFILE"}), dir, LstBanner(), 0,
                  {{"my table.dat", table}}, listing);
  }
}

TEST(aliaslst, FullStandardOutputStopsWith101) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no full device";
#endif
  TempDir dir;
  WriteBytes(dir.path() / "T.DAT", Header(0));
  ChildRun child = ToolChild(ALIASLST_EXE, dir, {"T.DAT"});
  child.stdout_path = "/dev/full";
  ExpectOutcome(::Run(child), dir, LstBanner(), 101, {{"T.DAT", Header(0)}}, "");
}

// Every whole record is listed, however many: 65537 records are more than any 16-bit
// count could hold.
TEST(aliaslst, ListsEveryRecordOfALargeTable) {
  constexpr int kRecords = 65537;
  std::string table = Header(1);
  for (int i = 1; i < kRecords - 1; ++i) table += Record(0, 0, "X", "S");
  table += Record(7, -7, "LAST", "L");
  TempDir dir;
  WriteBytes(dir.path() / "T.DAT", table);
  RunResult got = Aliaslst(dir, {"T.DAT"});
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(Show(got.err), Show(LstBanner()));
  ASSERT_EQ(got.out.size(), 36u * kRecords);
  EXPECT_EQ(Show(got.out.substr(0, 36)), Show(Listed("", "", 0, 1)));
  EXPECT_EQ(Show(got.out.substr(36, 36)), Show(Listed("S", "X", 0, 0)));
  EXPECT_EQ(Show(got.out.substr(got.out.size() - 36)), Show(Listed("L", "LAST", 7, -7)));
}

}  // namespace

namespace {

// --format for scripts: a line per record, LF at its end, the fields unpadded, the
// record's number and part (the header marked), TSV and CSV in the stream's encoding
// with their escapes, JSON in UTF-8 whatever the setting; the default listing as before.
TEST(aliaslst, WritesTheFormatsForScripts) {
  const std::string table = Header(2) + Record(1, 1, Sjis("東京"), "1130101") +
                            Record(2, -5, "\"q\"", "A,B") + Record(0, 3, "x\ty", "J\\");
  const std::string tsv = "0\theader\t\t\t0\t2\n" + std::string("1\tstation\t1130101\t") +
                          Sjis("東京") + "\t1\t1\n" + "2\tstation\tA,B\t\"q\"\t2\t-5\n" +
                          "3\treading\tJ\\\\\tx\\ty\t0\t3\n";
  const std::string csv = "0,header,,,0,2\n" + std::string("1,station,1130101,") + Sjis("東京") +
                          ",1,1\n" + "2,station,\"A,B\",\"\"\"q\"\"\",2,-5\n" +
                          "3,reading,J\\,x\ty,0,3\n";
  const std::string json =
      "{\"record\":0,\"part\":\"header\",\"code\":\"\",\"name\":\"\",\"kind\":0,\"number\":2,"
      "\"code_hex\":\"\",\"name_hex\":\"\"}\n"
      "{\"record\":1,\"part\":\"station\",\"code\":\"1130101\",\"name\":\"東京\",\"kind\":1,"
      "\"number\":1,\"code_hex\":\"31313330313031\",\"name_hex\":\"938C8B9E\"}\n"
      "{\"record\":2,\"part\":\"station\",\"code\":\"A,B\",\"name\":\"\\\"q\\\"\",\"kind\":2,"
      "\"number\":-5,\"code_hex\":\"412C42\",\"name_hex\":\"227122\"}\n"
      "{\"record\":3,\"part\":\"reading\",\"code\":\"J\\\\\",\"name\":\"x\\u0009y\",\"kind\":0,"
      "\"number\":3,\"code_hex\":\"4A5C\",\"name_hex\":\"780979\"}\n";
  TempDir dir;
  WriteBytes(dir.path() / "T.DAT", table);
  const std::string listing = Aliaslst(dir, {"T.DAT"}).out;
  for (const auto& [args, out] :
       {std::pair<std::vector<std::string>, std::string>{{"--format=tsv", "T.DAT"}, tsv},
        {{"--format", "csv", "T.DAT"}, csv},
        {{"T.DAT", "--format=json"}, json},
        {{"--format=tsv", "--format=csv", "T.DAT"}, csv}}) {
    SCOPED_TRACE(args[0]);
    ExpectOutcome(Aliaslst(dir, args), dir, LstBanner(), 0, {{"T.DAT", table}}, out);
  }
  // JSON is UTF-8 under TEVO_ENCODING=UTF-8 too; TSV follows the setting.
  ScopedEnvironment setting("TEVO_ENCODING", "UTF-8");
  EXPECT_EQ(Show(Aliaslst(dir, {"--format=json", "T.DAT"}).out), Show(json));
  EXPECT_NE(Aliaslst(dir, {"--format=tsv", "T.DAT"}).out.find("1\tstation\t1130101\t東京\t"),
            std::string::npos);
  EXPECT_EQ(listing.size(), 4u * 36u);  // the default listing: four 36-byte lines
}

TEST(aliaslst, RefusesAFormatItDoesNotWrite) {
  TempDir dir;
  WriteBytes(dir.path() / "T.DAT", Header(0));
  ExpectOutcome(Aliaslst(dir, {"--format=xml", "T.DAT"}), dir,
                LstBanner() + Sjis("--format の値「xml」は使えません。tsv、csv、json "
                                   "のどれかを指定してください。\r\n"),
                1, {{"T.DAT", Header(0)}}, "");
  ExpectOutcome(
      Aliaslst(dir, {"--format"}), dir,
      LstBanner() + Sjis("--format のあとに、tsv、csv、json のどれかを指定してください。\r\n"), 1,
      {{"T.DAT", Header(0)}}, "");
}

}  // namespace
