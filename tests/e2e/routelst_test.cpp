// routelst, run as a real executable in a scratch directory: the route source on
// standard output, banner, refusals and findings on standard error, the exit code, and
// both files unchanged; what it writes compiled again by routepak.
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

const std::string kListing = "TEVO_USD.RT";
const std::string kData = "TEVO_URT.DAT";
constexpr int kFindings = 2;

std::string SourceHeader() {
  return Sjis("; routelst が経路一覧と TEVO_URT.DAT から書き出した経路ソースです。") + kCRLF;
}

// "[エラー] <file>: line No.<n>: <what>" and the closing sentence.
std::string Finding(const std::string& file, const std::string& label, int number,
                    const std::string& what) {
  return Sjis("[エラー] ") + file + ": " + label + " No." + Right(number, 5) + ": " + Sjis(what) +
         Sjis("ソースにはコメント行として残しました。") + kCRLF;
}
std::string LineFinding(int line, const std::string& what) {
  return Finding(kListing, "line", line, what);
}
std::string ValueFinding(int value, const std::string& what) {
  return Finding(kData, "value", value, what);
}
// The comment line that keeps a listing line or a value in the source.
std::string Kept(const std::string& label, int number, const std::string& shown) {
  return Sjis("; [エラー] ") + label + " No." + Right(number, 5) + ": " + shown + kCRLF;
}

// routelst on a listing and a data file in a fresh directory; both stay as they were.
void ExpectListed(const std::string& listing, const std::string& data, const std::string& err,
                  int code, const std::string& out) {
  TempDir dir;
  WriteBytes(dir.path() / kListing, listing);
  WriteBytes(dir.path() / kData, data);
  ExpectOutcome(Routelst(dir, {kListing}), dir, RoutelstBanner() + err, code,
                {{kListing, listing}, {kData, data}}, out);
}

TEST(routelst, RefusesAMissingArgument) {
  for (std::vector<std::string> args : {std::vector<std::string>{}, {" \t"}, {""}}) {
    TempDir dir;
    ExpectOutcome(Routelst(dir, args), dir,
                  RoutelstBanner() + Sjis("ファイル名を指定してください。\r\n"), 1, {});
  }
}

// A missing listing is named as typed; a missing data file by the path built beside it.
TEST(routelst, RefusesAMissingFileByItsPath) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "adir");
  WriteBytes(dir.path() / "sub" / "L.RT", "");
  WriteBytes(dir.path() / "ALONE.RT", "");
  const Files files = {{"sub/L.RT", ""}, {"ALONE.RT", ""}};
  struct Case {
    std::string arg;
    std::string missing;
  };
  for (const Case& c : {Case{"NOFILE.RT", "NOFILE.RT"}, Case{"adir", "adir"},
                        Case{"nodir/TEVO_USD.RT", "nodir/TEVO_USD.RT"},
                        Case{"ALONE.RT", "TEVO_URT.DAT"}, Case{"sub/L.RT", "sub/TEVO_URT.DAT"}}) {
    SCOPED_TRACE(c.arg);
    ExpectOutcome(Routelst(dir, {c.arg}), dir,
                  RoutelstBanner() + c.missing + Sjis(" が見つかりません。\r\n"), 1, files);
  }
}

// The worked example compiled by routepak, written back, and compiled again to the very
// same files.
TEST(routelst, WritesTheWorkedExampleBackAndItCompilesToTheSameFiles) {
  TempDir dir;
  const std::string source =
      Lines({Sjis("# A1 東京 3"), "12 34", "56", "0", Sjis("# B2 大阪"), "7 8", "0"});
  WriteBytes(dir.path() / "ROUTE.TXT", source);
  ASSERT_EQ(Routepak(dir, {"ROUTE.TXT"}).exit_code, 0);
  const std::string listing = ReadBytes(dir.path() / kListing);
  const std::string data = ReadBytes(dir.path() / kData);
  ASSERT_EQ(data, Values({12, 34, 56, 0, 7, 8, 0}));

  const std::string written = SourceHeader() + Lines({Sjis("# A1 東京 3"), "12 34", "56", "0",
                                                      Sjis("# B2 大阪 6"), "7 8", "0"});
  RunResult listed = Routelst(dir, {kListing});
  ExpectOutcome(listed, dir, RoutelstBanner(), 0,
                {{"ROUTE.TXT", source}, {kListing, listing}, {kData, data}}, written);

  TempDir again;
  WriteBytes(again.path() / "BACK.TXT", listed.out);
  ExpectOutcome(Routepak(again, {"BACK.TXT"}), again, RouteBanner() + CreatedBoth(), 0,
                {{"BACK.TXT", written}, {kListing, listing}, {kData, data}});
}

// Values and entries in the order of their start indexes: two positive values share a
// line, a lone one or a 0 stands alone, no line reaches past a start index, entries of
// one start index follow one another, and one at the values + 1 comes last.
TEST(routelst, PlacesValuesAndEntriesByStartIndex) {
  struct Case {
    std::string listing;
    std::vector<int> values;
    std::vector<std::string> source;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"", {0, 0, 3, 0, 9, 32767, 1}, {"0", "0", "3", "0", "9 32767", "1"}},
      {Entry("A", "N", 1, 1) + Entry("B", "N", 2, 2) + Entry("C", "N", 3, 2) +
           Entry("D", "N", 4, 4),
       {5, 6, 7},
       {"# A N 1", "5", "# B N 2", "# C N 3", "6 7", "# D N 4"}},
      {Entry("A", "N", 1, 3), {1, 2, 3, 4, 0}, {"1 2", "# A N 1", "3 4", "0"}},
      {Entry("A", "N", 1, 2), {1, 2}, {"1", "# A N 1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.listing));
    ExpectListed(c.listing, Values(c.values), "", 0, SourceHeader() + Lines(c.source));
  }
}

// Fields at their edges come back as tokens that routepak stores unchanged: a 9-byte
// code, a 14-byte name ending in a lead byte (only a longer name is cut), a 13-byte
// one, and kinds whose token byte is a digit, a letter, a control byte or a high byte.
TEST(routelst, WritesFieldsAtTheirEdges) {
  const std::string lead14 = "abcdefghijklm\x81";
  const std::string lead13 = Sjis("ソウル連絡線") + "\x81";
  const std::string listing = Entry("123456789", lead14, 0, 1) + Entry("A", lead13, 17, 1) +
                              Entry("B", Sjis("表参道"), 255, 1) + Entry("C", "N", 208, 1) +
                              Entry("D", "N", 6, 1) + Entry("E", "N", 200, 1);
  const std::string out =
      SourceHeader() +
      Lines({"# 123456789 " + lead14 + " 0", "# A " + lead13 + " A", "# B " + Sjis("表参道") + " /",
             std::string("# C N \0", 7), "# D N 6", "# E N \xF8"});
  ExpectListed(listing, "", "", 0, out);

  TempDir dir;
  WriteBytes(dir.path() / "BACK.TXT", out);
  ExpectOutcome(Routepak(dir, {"BACK.TXT"}), dir, RouteBanner() + CreatedBoth(), 0,
                {{"BACK.TXT", out}, {kListing, listing}, {kData, ""}});
}

// Every kind of listing line that no route source gives: reported with the line number
// and what is wrong, kept as a comment line where the entry would stand, exit code 2.
TEST(routelst, ReportsListingLinesNoSourceGives) {
  const std::string good = Entry("A1", "N", 1, 1);
  const std::string body37 = good.substr(0, 37);
  struct Case {
    std::string line;   // the second listing line, behind `good`
    std::string what;   // the finding
    std::string shown;  // the line as the comment shows it
  };
  const Case cases[] = {
      {"A1 N 1 1\r\n", "37 バイトと CR LF の行ではありません。", "A1 N 1 1"},
      {body37 + "\n", "37 バイトと CR LF の行ではありません。", body37},
      {body37 + " \r\n", "37 バイトと CR LF の行ではありません。", body37 + " "},
      {body37.substr(1) + "\r\n", "37 バイトと CR LF の行ではありません。", body37.substr(1)},
      {body37, "37 バイトと CR LF の行ではありません。", body37},
      {"\r\n", "37 バイトと CR LF の行ではありません。", ""},
      {Entry("", "N", 1, 1), "経路コードが空です。", Entry("", "N", 1, 1).substr(0, 37)},
      {Entry("A B", "N", 1, 1), "経路コードに空白、タブ、CR、LF、0x1A のどれかが入っています。",
       Entry("A B", "N", 1, 1).substr(0, 37)},
      {Entry("A\tB", "N", 1, 1), "経路コードに空白、タブ、CR、LF、0x1A のどれかが入っています。",
       Entry("A\tB", "N", 1, 1).substr(0, 37)},
      {Entry("A\x1A", "N", 1, 1), "経路コードに空白、タブ、CR、LF、0x1A のどれかが入っています。",
       "A^Z" + Entry("A\x1A", "N", 1, 1).substr(2, 35)},
      {Entry("ABCDEFGHIJ", "N", 1, 1), "経路コードが 9 バイトを超えています。",
       Entry("ABCDEFGHIJ", "N", 1, 1).substr(0, 37)},
      {Entry("ABCDEFGHIJK", "N", 1, 1), "経路コードが 9 バイトを超えています。",
       Entry("ABCDEFGHIJK", "N", 1, 1).substr(0, 37)},
      {Entry("A", "", 1, 1), "経路名が空です。", Entry("A", "", 1, 1).substr(0, 37)},
      {Entry("A", "N M", 1, 1), "経路名に空白、タブ、CR、LF、0x1A のどれかが入っています。",
       Entry("A", "N M", 1, 1).substr(0, 37)},
      {body37.substr(0, 20) + "\r" + body37.substr(21) + "\r\n",
       "経路名に空白、タブ、CR、LF、0x1A のどれかが入っています。",
       body37.substr(0, 20) + "^M" + body37.substr(21)},
      {Entry("A", "N\rM", 1, 1), "経路名に空白、タブ、CR、LF、0x1A のどれかが入っています。",
       Field("A", 11) + "N^MM" + Entry("A", "N\rM", 1, 1).substr(14, 23)},
      {Entry("A", "abcdefghijklmno", 1, 1), "経路名が 14 バイトを超えています。",
       Entry("A", "abcdefghijklmno", 1, 1).substr(0, 37)},
      {Field("A", 11) + Field("N", 16) + " 256" + "     1\r\n",
       "種別が 0 から 255 までの数ではありません。",
       Field("A", 11) + Field("N", 16) + " 256     1"},
      {Field("A", 11) + Field("N", 16) + "  03" + "     1\r\n",
       "種別が 0 から 255 までの数ではありません。",
       Field("A", 11) + Field("N", 16) + "  03     1"},
      {Field("A", 11) + Field("N", 16) + "    " + "     1\r\n",
       "種別が 0 から 255 までの数ではありません。",
       Field("A", 11) + Field("N", 16) + "         1"},
      {Field("A", 11) + Field("N", 16) + "   1" + "     0\r\n",
       "開始位置が 1 から 32767 までの数ではありません。",
       Field("A", 11) + Field("N", 16) + "   1     0"},
      {Field("A", 11) + Field("N", 16) + "   1" + " 32768\r\n",
       "開始位置が 1 から 32767 までの数ではありません。",
       Field("A", 11) + Field("N", 16) + "   1 32768"},
      {Field("A", 11) + Field("N", 16) + "   1" + "    -1\r\n",
       "開始位置が 1 から 32767 までの数ではありません。",
       Field("A", 11) + Field("N", 16) + "   1    -1"},
      {Entry("A", "N", 1, 3), "開始位置が経路データの値の個数 + 1 を超えています。",
       Entry("A", "N", 1, 3).substr(0, 37)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.line));
    ExpectListed(good + c.line, Values({9}), LineFinding(2, c.what), kFindings,
                 SourceHeader() + Lines({"# A1 N 1"}) + Kept("line", 2, c.shown) + "9\r\n");
  }
}

// Kinds 240, 217, 218, 221 and 234 would make the kind token a blank, a tab, a LF, a CR
// or the end-of-text byte.
TEST(routelst, ReportsKindsNoTokenGives) {
  for (int kind : {240, 217, 218, 221, 234}) {
    SCOPED_TRACE(kind);
    const std::string line = Entry("A", "N", kind, 1);
    ExpectListed(line, "",
                 Sjis("[エラー] ") + kListing + ": line No.    1" + Sjis(": 種別 ") +
                     std::to_string(kind) +
                     Sjis(" はソースに書けません。種別の文字（種別 + 0x30）が空白、タブ、CR、LF、"
                          "0x1A のどれかになります。ソースにはコメント行として残しました。\r\n"),
                 kFindings, SourceHeader() + Kept("line", 1, line.substr(0, 37)));
  }
}

// An entry whose start index goes down is kept as a comment where the listing has it;
// the entries after it are placed by their own start indexes. A faulty entry with a
// usable start index is kept behind the values in front of it.
TEST(routelst, KeepsFaultyEntriesInPlace) {
  const std::string down = Entry("B", "N", 2, 1);
  const std::string empty_name = Entry("D", "", 4, 4);
  ExpectListed(
      Entry("A", "N", 1, 2) + down + Entry("C", "N", 3, 3) + empty_name, Values({1, 2, 3, 4}),
      LineFinding(2, "開始位置が前の経路の開始位置より小さくなっています。") +
          LineFinding(4, "経路名が空です。"),
      kFindings,
      SourceHeader() + Lines({"1", "# A N 1"}) + Kept("line", 2, down.substr(0, 37)) +
          Lines({"2", "# C N 3", "3"}) + Kept("line", 4, empty_name.substr(0, 37)) + "4\r\n");
}

// Values no data line appends: negative ones, and a last byte without its partner.
TEST(routelst, ReportsValuesNoSourceGives) {
  ExpectListed(Entry("A", "N", 1, 1), Values({5, -3, 7, -32768, 8, 9}) + "\x7F",
               ValueFinding(2, "負の値はソースに書けません。") +
                   ValueFinding(4, "負の値はソースに書けません。") +
                   ValueFinding(7, "ファイルの長さが奇数です。最後の 1 バイトは値になりません。"),
               kFindings,
               SourceHeader() + Lines({"# A N 1", "5"}) + Kept("value", 2, "-3") + "7\r\n" +
                   Kept("value", 4, "-32768") + "8 9\r\n" + Kept("value", 7, "$7F"));
}

// Both files are opened for reading only: read-only files list, and stay as they were.
TEST(routelst, ListsReadOnlyFiles) {
  TempDir dir;
  WriteBytes(dir.path() / kListing, Entry("A", "N", 1, 1));
  WriteBytes(dir.path() / kData, Values({5}));
  const auto read_only = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                         std::filesystem::perms::others_read;
  std::filesystem::permissions(dir.path() / kListing, read_only);
  std::filesystem::permissions(dir.path() / kData, read_only);
  ExpectOutcome(Routelst(dir, {kListing}), dir, RoutelstBanner(), 0,
                {{kListing, Entry("A", "N", 1, 1)}, {kData, Values({5})}},
                SourceHeader() + Lines({"# A N 1", "5"}));
}

// Standard output goes out in 128-byte blocks, each as soon as it is full; the error
// channel at once. With both in one file, value lines that fill exactly one block come
// before the finding behind them, and the comment line of that finding after it.
TEST(routelst, ABlockFilledExactlyGoesOutBeforeTheNextFinding) {
  const std::string values =
      Lines({"10000 20000", "10000 20000", "10000 20000", "10000 20000", "12 34"});
  ASSERT_EQ(SourceHeader().size() + values.size(), 128u);
  const std::string data =
      Values({10000, 20000, 10000, 20000, 10000, 20000, 10000, 20000, 12, 34, -1});
  TempDir dir;
  WriteBytes(dir.path() / kListing, "");
  WriteBytes(dir.path() / kData, data);
  ChildRun child = ToolChild(ROUTELST_EXE, dir, {kListing});
  child.stdout_path = "out.txt";
  child.stderr_to_stdout = true;
  ExpectOutcome(::Run(child), dir, "", kFindings,
                {{kListing, ""},
                 {kData, data},
                 {"out.txt", RoutelstBanner() + SourceHeader() + values +
                                 ValueFinding(11, "負の値はソースに書けません。") +
                                 Kept("value", 11, "-1")}});
}

// A source that does not arrive whole is a run-time error, findings or not: here the
// whole source waits in the 128-byte buffer and fails to arrive as the run ends.
TEST(routelst, SourceCutShortByAFullDiskStopsWith101) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to fill the disk with";
#endif
  struct Case {
    std::string data;
    std::string err;
    std::string source;
  };
  const Case cases[] = {
      {Values({5}), "", SourceHeader() + "5\r\n"},
      {Values({-5}), ValueFinding(1, "負の値はソースに書けません。"),
       SourceHeader() + Kept("value", 1, "-5")},
  };
  for (const Case& c : cases) {
    ASSERT_LT(c.source.size(), 128u);
    TempDir dir;
    WriteBytes(dir.path() / kListing, "");
    WriteBytes(dir.path() / kData, c.data);
    ChildRun child = ToolChild(ROUTELST_EXE, dir, {kListing});
    child.stdout_path = "out.txt";
    child.file_size_limit = 20;
    ExpectOutcome(::Run(child), dir, RoutelstBanner() + c.err, 101,
                  {{kListing, ""}, {kData, c.data}, {"out.txt", c.source.substr(0, 20)}});
  }
}

}  // namespace
