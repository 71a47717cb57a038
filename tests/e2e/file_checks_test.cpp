// routechk on a route listing with its data file, aliaschk on an alias table, and a
// file of a kind a checker does not know, run as real executables in a scratch
// directory. The kind of a file is told by its content: each case names its file so
// that the name says nothing (the listing is called ROUTES.BIN, the table T.TXT).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/expect.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;

// One expected finding. The strings hold UTF-8 text until ReportOf builds the Shift_JIS bytes that
// a checker prints.
struct Line {
  std::string file;
  std::string unit;  // "line" or "value"
  long number;
  std::string code;
  std::string text;
};

// The whole expected standard output, so the order of the findings counts as well as their
// wording. The closing line names the file given on the command line, even when a finding belongs
// to the data file.
std::string ReportOf(const std::string& source, const std::vector<Line>& lines) {
  std::string report;
  for (const Line& line : lines) {
    report += Sjis("[警告 ") + line.code + "] " + line.file + ": " + line.unit + " No." +
              Right(line.number, 5) + ": " + Sjis(line.text) + kCRLF;
  }
  // The parentheses keep + from binding before the conditional. The line break stands outside
  // them, so both endings get it.
  report +=
      source +
      (lines.empty() ? Sjis(": 警告はありませんでした。")
                     : Sjis(": 警告は ") + std::to_string(lines.size()) + Sjis(" 件でした。")) +
      kCRLF;
  return report;
}

// A std::string rather than a literal, because + cannot join two literals.
const std::string kNotRoutepaks = "routepak が書いた形ではありません。";

struct ListingCase {
  const char* what;
  std::string listing;
  // Plain numbers, packed by Values() before they are written. A negative one is allowed here, as
  // a case needs it.
  std::vector<int> values;
  std::string extra;  // bytes behind the values
  // Empty means a clean run, which also decides the expected exit code.
  std::vector<Line> report;
};

Line L(long number, const char* code, const std::string& text) {
  return {"ROUTES.BIN", "line", number, code, text};
}
// Counts values, not bytes, from 1. After the two values -3 and 0, a left-over byte is reported as
// number 3.
Line V(long number, const char* code, const std::string& text) {
  return {"TEVO_URT.DAT", "value", number, code, text};
}

TEST(FileChecks, RoutechkChecksAListingWithItsDataFile) {
  // Entry's last argument is the route's start index, counted from 1 over all values. In the first
  // case B2 starts at 3, so A1 owns values 1 and 2 (5, 0) and B2 owns 3 and 4 (7, 0). A route ends
  // where the next one starts: with starts 1 and 3 over {5, 6, 7}, A1 has 5, 6 and B2 has 7, and
  // neither ends in 0. Two routes that both start at 1 leave the first without values, so it needs
  // no closing 0.
  const ListingCase cases[] = {
      {"files as routepak writes them",
       Entry("A1", Sjis("東京"), 1, 1) + Entry("B2", "X", 6, 3),
       {5, 0, 7, 0},
       "",
       {}},
      {"a line cut short",
       Entry("A1", "X", 1, 1) + "A1 N 1 1\r\n",
       {5, 0},
       "",
       {L(2, "R024",
          "37 バイトと CR LF の行ではありません。routepak が書く経路一覧の行は、37 バイトと CR LF "
          "です。")}},
      {"fields routepak does not write",
       Entry("A B", "X", 1, 1) + Entry("C3", Sjis("東京") + "\x93", 1, 3),
       {5, 0, 6, 0},
       "",
       {L(1, "R025",
          "経路コードの欄に空白、タブ、CR、LF、0x1A のどれかが入っています。" + kNotRoutepaks),
        L(2, "R025",
          "経路名の欄が全角文字の前半 1 バイトで終わっています。routepak "
          "は経路名を全角文字の途中で切りません。" +
              kNotRoutepaks)}},
      {"values before the first route, and a start index that goes down",
       Entry("A1", "X", 1, 3) + Entry("B2", "Y", 1, 1),
       {1, 2, 5, 0},
       "",
       {L(1, "R027",
          "最初の経路の開始位置は 3 です。経路データの先頭の値は、どの経路も指していません。"),
        L(2, "R026",
          "開始位置 1 が前の経路の開始位置 3 より小さくなっています。TEVO "
          "はこの経路の値を前の経路の値の中から読みます。")}},
      {"a start index past the data",
       Entry("A1", "X", 1, 1) + Entry("B2", "Y", 1, 9),
       {5, 0},
       "",
       {L(2, "R026",
          "開始位置 9 が、経路データの値の個数 + 1（3）を超えています。TEVO "
          "はこの経路の値を読めません。")}},
      {"routes not closed by 0",
       Entry("A1", "X", 1, 1) + Entry("B2", "Y", 1, 3),
       {5, 6, 7},
       "",
       {L(1, "R028",
          "経路コード「A1」の値が 0 で終わっていません。TEVO "
          "はこの経路の値に続けて、次の経路の値も読みます。"),
        L(2, "R028",
          "経路コード「B2」の値が 0 で終わっていません。最後の経路で、TEVO "
          "はこの経路の終わりを見つけられません。")}},
      {"a route without values needs no 0",
       Entry("A1", "X", 1, 1) + Entry("B2", "Y", 1, 1),
       {5, 0},
       "",
       {}},
      {"a negative value and a byte left over",
       Entry("A1", "X", 1, 1),
       {-3, 0},
       "\x4A",
       {V(1, "R029", "値 -3 は負の数です。routepak は 0 と、1 から 32767 の値だけを書き込みます。"),
        V(3, "R029", "ファイルの長さが奇数です。最後の 1 バイトは値になりません。")}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case, so that no file of an earlier case is found.
    TempDir dir;
    const std::string data = Values(c.values) + c.extra;
    WriteBytes(dir.path() / "ROUTES.BIN", c.listing);
    // Only the listing is named on the command line; the data file has to be found beside it,
    // under this fixed name.
    WriteBytes(dir.path() / "TEVO_URT.DAT", data);
    // The :: is needed: a TEST body is a member of a class derived from testing::Test, where a
    // plain Run would find that class's own private Run. The files are expected back byte for
    // byte, since a checker only reads.
    ExpectOutcome(::Run(ToolChild(ROUTECHK_EXE, dir, {"ROUTES.BIN"})), dir, ChkBanner("ROUTECHK"),
                  c.report.empty() ? 0 : 2, {{"ROUTES.BIN", c.listing}, {"TEVO_URT.DAT", data}},
                  ReportOf("ROUTES.BIN", c.report));
  }
}

// What routepak wrote from a source routechk finds nothing in, routechk finds nothing in
// either; from a route not closed by 0, both say so.
TEST(FileChecks, RoutechkAgreesOnTheFilesRoutepakWrote) {
  // The pair type is spelled out once because the loop cannot deduce an element type from bare
  // braces. In the second source A1 lacks its 0, while B2 is closed in both.
  for (const auto& [source, clean] :
       {std::pair<std::string, bool>{Lines({"# A1 X 1", "5 6", "0", "# B2 Y 1", "7", "0"}), true},
        {Lines({"# A1 X 1", "5 6", "# B2 Y 1", "7", "0"}), false}}) {
    TempDir dir;
    WriteBytes(dir.path() / "R.TXT", source);
    // Both sources must build, the unclosed one too, or there would be no listing to check below.
    ASSERT_EQ(Routepak(dir, {"R.TXT"}).exit_code, 0);
    RunResult on_source = ::Run(ToolChild(ROUTECHK_EXE, dir, {"R.TXT"}));
    RunResult on_files = ::Run(ToolChild(ROUTECHK_EXE, dir, {"TEVO_USD.RT"}));
    EXPECT_EQ(on_source.exit_code, clean ? 0 : 2);
    EXPECT_EQ(on_files.exit_code, clean ? 0 : 2) << Utf8(on_files.out);
    EXPECT_EQ(
        on_files.out.find(Sjis("[警告 R028] TEVO_USD.RT: line No.    1")) != std::string::npos,
        !clean)
        << Utf8(on_files.out);
  }
}

struct TableCase {
  const char* what;
  std::string table;
  std::vector<Line> report;
};

Line T(long number, const char* code, const std::string& text) {
  return {"T.TXT", "line", number, code, text};
}

TEST(FileChecks, AliaschkChecksATable) {
  // This record and the next two differ in their codes, as does the fourth one in their case, so
  // that no duplicate is reported besides the damage under test.
  std::string zero_fill = Record(0, 0, "A", "1");
  zero_fill[5] = '\0';  // behind the name's 1 byte
  std::string blank_name = Record(0, 0, "A B", "2");
  std::string long_code = Record(0, 0, "C", "3");
  long_code[18] = 12;  // a length above the capacity of 9
  std::string odd_header = Header(5);
  odd_header[4] = 'x';  // the header's name fill
  const TableCase cases[] = {
      {"a table as aliaspak writes it",
       Header(2) + Record(1, 1, Sjis("東京"), "1") + Record(1, 2, "B", "2") +
           Record(0, 0, "C", "1"),
       {}},
      {"a partial record at the end",
       Header(1) + Record(1, 1, "A", "1") + "xyz",
       {T(3, "A014",
          "ファイルの長さ 59 バイトは 28 の倍数ではありません。最後のレコードは途中で切れていて、"
          "読まれません。")}},
      {"a header of another form, counting past the records",
       odd_header + Record(1, 1, "A", "1"),
       {T(1, "A015",
          "ヘッダレコードが aliaspak "
          "の書く形ではありません。種別は 0、名前とコードは空で、空白で埋まっているはずです。"),
        T(1, "A016",
          "ヘッダレコードの発着駅エイリアスの個数 5 が、エイリアスレコードの数 1 "
          "を超えています。")}},
      {"fields aliaspak does not write",
       Header(3) + zero_fill + blank_name + long_code + Record(0, 0, "", "4"),
       {T(2, "A018",
          "このレコードの名前の後ろが空白で埋まっていません。aliaspak は空白で埋めます。"),
        T(3, "A017",
          "このレコードの名前に空白かタブが入っています。aliaspak "
          "はトークンの区切りを登録しません。"),
        T(4, "A017", "このレコードのコードの長さのバイトが容量を超えています。"),
        T(5, "A017", "このレコードの名前が空です。aliaspak は空の名前やコードを登録しません。")}},
      {"codes duplicated within a section, not across",
       Header(2) + Record(0, 0, "A", "1") + Record(0, 0, "B", "1") + Record(0, 0, "C", "1") +
           Record(0, 0, "D", "1"),
       {T(3, "A019",
          "コード「1」は 2 行目と同じです。発着駅エイリアスの中で同じコードが 2 つ登録されます。"),
        T(5, "A019",
          "コード「1」は 4 "
          "行目と同じです。経路関係データの読みの中で同じコードが 2 つ登録されます。")}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBytes(dir.path() / "T.TXT", c.table);
    ExpectOutcome(::Run(ToolChild(ALIASCHK_EXE, dir, {"T.TXT"})), dir, ChkBanner("ALIASCHK"),
                  c.report.empty() ? 0 : 2, {{"T.TXT", c.table}}, ReportOf("T.TXT", c.report));
  }
}

// The compiled files' findings go to the report asked for, and --ignore leaves codes
// out, as for a source.
TEST(FileChecks, TheReportFormatsAndIgnoreHoldForCompiledFiles) {
  TempDir dir;
  WriteBytes(dir.path() / "ROUTES.BIN", Entry("A1", "X", 1, 1));
  // A single value with no closing 0 gives exactly the R028 looked for below.
  WriteBytes(dir.path() / "TEVO_URT.DAT", Values({5}));
  RunResult gcc = ::Run(ToolChild(ROUTECHK_EXE, dir, {"--format=gcc", "ROUTES.BIN"}));
  EXPECT_EQ(gcc.exit_code, 2);
  // rfind from position 0 can match only at the front, so this asks that the output starts with
  // the finding.
  EXPECT_EQ(gcc.out.rfind("ROUTES.BIN:1:", 0), 0u) << Show(gcc.out);
  EXPECT_NE(gcc.out.find("[R028]"), std::string::npos) << Show(gcc.out);
  RunResult json = ::Run(ToolChild(ROUTECHK_EXE, dir, {"--format=json", "ROUTES.BIN"}));
  EXPECT_EQ(json.exit_code, 2);
  EXPECT_NE(json.out.find("\"R028\""), std::string::npos) << Show(json.out);
  // The repeated code "1" is the only finding here, so ignoring A019 must bring both the exit code
  // 0 and the report of a clean table.
  const std::string table = Header(2) + Record(0, 0, "A", "1") + Record(0, 0, "B", "1");
  WriteBytes(dir.path() / "T.TXT", table);
  RunResult ignored = ::Run(ToolChild(ALIASCHK_EXE, dir, {"--ignore=A019", "T.TXT"}));
  EXPECT_EQ(ignored.exit_code, 0);
  EXPECT_EQ(Show(ignored.out), Show(ReportOf("T.TXT", {})));
}

// A compiled file of the other checker, and a file that is no text, refused in one line
// behind the banner: exit code 1, nothing on standard output.
TEST(FileChecks, AFileOfAnotherKindIsRefusedInWords) {
  const std::string listing = Entry("A1", "X", 1, 1);
  // A table without aliases is still a header record, and must be recognised from that alone.
  const std::string table = Header(0);
  // The length is given because the text holds 0x00 bytes, and a std::string made from the literal
  // alone would end at the first. The bytes are a UTF-16 little-endian mark (2) and "# A" (6),
  // together 8.
  const std::string utf16 = std::string("\xFF\xFE#\0 \0A\0", 8);
  const struct {
    const char* exe;
    const char* banner;
    std::string bytes;
    // Follows the file name directly, so each text begins with its own space.
    std::string line;
  } cases[] = {
      {ROUTECHK_EXE, "ROUTECHK", table,
       Sjis(" はエイリアステーブル（TEVO_USD.DAT）のようです。routechk "
            "が調べるのは経路ソースと経路一覧です。エイリアステーブルは aliaschk "
            "で調べてください。")},
      {ALIASCHK_EXE, "ALIASCHK", listing,
       Sjis(" は経路一覧（TEVO_USD.RT）のようです。aliaschk "
            "が調べるのは、エイリアスソースとエイリアステーブルです。経路一覧は routechk "
            "で調べてください。")},
      {ROUTECHK_EXE, "ROUTECHK", utf16,
       Sjis(" はテキストではありません（0x00 のバイトが多くあります）。routechk "
            "が調べるのは経路ソースと経路一覧です。")},
      {ALIASCHK_EXE, "ALIASCHK", utf16,
       Sjis(" はテキストではありません（0x00 のバイトが多くあります）。aliaschk "
            "が調べるのは、エイリアスソースとエイリアステーブルです。")},
  };
  for (const auto& c : cases) {
    // The bytes are part of the trace because each checker appears twice.
    SCOPED_TRACE(std::string(c.banner) + " " + Show(c.bytes));
    TempDir dir;
    WriteBytes(dir.path() / "F.TXT", c.bytes);
    // Exit code 1 sets a refused file apart from one with findings, which gives 2.
    ExpectOutcome(::Run(ToolChild(c.exe, dir, {"F.TXT"})), dir,
                  ChkBanner(c.banner) + "F.TXT" + c.line + kCRLF, 1, {{"F.TXT", c.bytes}}, "");
  }
}

}  // namespace
