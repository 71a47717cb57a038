// The checkers' report formats and options, run as real executables: the gcc lines
// ("FILE:LINE:COLUMN: warning: MESSAGE [CODE]") parsed back and held against the text
// report of the same source, columns in characters of the source as the user saw it,
// in the stream's encoding; --ignore; the refusals of bad option values. The JSON and
// SARIF reports are validated against their schemas by tests/formats/.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/expect.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;

RunResult Checker(const char* exe, const TempDir& dir, std::vector<std::string> args,
                  CallSite where = CallSite::Current()) {
  return Run(ToolChild(exe, dir, std::move(args)), where);
}

// A finding as both forms tell it.
struct Told {
  std::string file;
  long line;
  std::string severity;  // "warning" or "note"
  std::string code;
  std::string message;  // UTF-8
  bool operator==(const Told&) const = default;
};
void PrintTo(const Told& told, std::ostream* out) {
  *out << told.file << ":" << told.line << " " << told.severity << " " << told.code << " "
       << told.message;
}

// The findings of a text report (Shift-JIS), every line but the closing one.
std::vector<Told> FromText(const std::string& report) {
  static const std::regex kLine(R"(^\[(警告|注意) ([SRA][0-9]{3})\] (.*): line No\. *([0-9]+): (.*)$)");
  std::vector<Told> told;
  std::string text = Utf8(report);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 2;
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) continue;
    told.push_back({m[3], std::stol(m[4]), m[1] == "警告" ? "warning" : "note", m[2], m[5]});
  }
  return told;
}

// The findings of gcc lines (UTF-8 here), each LF-ended and matching the form; the
// column of each in `columns`.
std::vector<Told> FromGcc(const std::string& lines, std::vector<long>* columns) {
  static const std::regex kLine(R"(^(.+):([0-9]+):([0-9]+): (warning|note): (.*) \[([SRA][0-9]{3})\]$)");
  std::vector<Told> told;
  std::size_t at = 0;
  while (at < lines.size()) {
    std::size_t end = lines.find('\n', at);
    EXPECT_NE(end, std::string::npos) << "a gcc line without its LF: " << lines.substr(at);
    if (end == std::string::npos) break;
    std::string line = lines.substr(at, end - at);
    at = end + 1;
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, kLine)) << line;
    if (m.empty()) continue;
    told.push_back({m[1], std::stol(m[2]), m[4], m[6], m[5]});
    columns->push_back(std::stol(m[3]));
  }
  return told;
}

const std::string kRouteSource = Sjis(
    "# A1 東京 1 X\r\n"  // R008 at the fifth token, the 11th character
    "3 4 5\r\n"          // R020 at the third value
    "0\r\n"
    "x\r\n"              // R002, the line's first token
    "# B2 大阪 1\r\n");  // R011, a note on the line as a whole

TEST(ReportFormats, GccLinesParseBackToTheTextReport) {
  TempDir dir;
  WriteBytes(dir.path() / "R.TXT", kRouteSource);
  RunResult text = Checker(ROUTECHK_EXE, dir, {"R.TXT"});
  RunResult gcc = Checker(ROUTECHK_EXE, dir, {"--format=gcc", "R.TXT"});
  EXPECT_EQ(gcc.exit_code, 2);
  EXPECT_EQ(text.exit_code, 2);
  EXPECT_EQ(gcc.err, ChkBanner("ROUTECHK"));
  // Shift-JIS on a pipe, as the text report; no closing line.
  std::vector<long> columns;
  std::vector<Told> from_gcc = FromGcc(Utf8(gcc.out), &columns);
  std::vector<Told> from_text = FromText(text.out);
  ASSERT_EQ(from_text.size(), 4u) << Utf8(text.out);
  EXPECT_EQ(from_gcc, from_text);
  EXPECT_EQ(columns, (std::vector<long>{11, 5, 1, 1}));
  const std::string first = Utf8(gcc.out.substr(0, gcc.out.find('\n') + 1));
  EXPECT_EQ(first, "R.TXT:1:11: warning: 種別のあとの「X」以降は無視されます。 [R008]\n");

  // The same lines in UTF-8 where the setting asks for it.
  ScopedEnvironment utf8("TEVO_ENCODING", "UTF-8");
  RunResult in_utf8 = Checker(ROUTECHK_EXE, dir, {"R.TXT", "--format", "gcc"});
  EXPECT_EQ(in_utf8.out, Utf8(gcc.out));
  EXPECT_EQ(in_utf8.exit_code, 2);
}

// A UTF-8 source: the columns count its characters, as an editor shows them, and the
// finding of a double-byte token ends behind its last character.
TEST(ReportFormats, ColumnsCountTheCharactersOfAUtf8Source) {
  TempDir dir;
  WriteBytes(dir.path() / "A.TXT", "\xEF\xBB\xBF" "1130101 東京駅前の大きな交差点 1 2 X\n");
  RunResult gcc = Checker(ALIASCHK_EXE, dir, {"--format=gcc", "A.TXT"});
  EXPECT_EQ(gcc.exit_code, 2);
  std::vector<long> columns;
  std::vector<Told> told = FromGcc(Utf8(gcc.out), &columns);
  ASSERT_EQ(told.size(), 3u) << Utf8(gcc.out);
  EXPECT_EQ(told[0].code, "S008");
  EXPECT_EQ(told[0].severity, "note");
  EXPECT_EQ(told[1].code, "A006");  // the name, from its first character
  EXPECT_EQ(told[2].code, "A009");  // "X": 8 + 12 + 2 + 2 characters before it
  EXPECT_EQ(columns, (std::vector<long>{1, 9, 25}));
}

TEST(ReportFormats, IgnoredCodesAreNeitherReportedNorCounted) {
  TempDir dir;
  WriteBytes(dir.path() / "R.TXT", kRouteSource);
  const std::string note = Sjis(
      "[注意 R011] R.TXT: line No.    5: 経路コード「B2」には値がありません。ファイルの最後の経路"
      "で、開始位置 4 の値はありません。\r\n");
  const std::string unknown = Sjis(
      "[警告 R002] R.TXT: line No.    4: 「x」で始まる行は、コメント（;）、経路の見出し（#）、"
      "データ行（数字）のどれにもなりません。routepak はこの行に警告を出して無視します。\r\n");
  // Both spellings, lower case too, a code of the other checker among them.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--ignore=R008,r020,A007", "R.TXT"},
        {"R.TXT", "--ignore", "R008", "--ignore=R020"}}) {
    RunResult got = Checker(ROUTECHK_EXE, dir, args);
    EXPECT_EQ(got.exit_code, 2);
    EXPECT_EQ(got.err, ChkBanner("ROUTECHK"));
    EXPECT_EQ(got.out, unknown + note + Sjis("R.TXT: 警告は 1 件でした。\r\n"));
  }
  // Every warning left out: nothing found, exit code 0; the note stays.
  RunResult none = Checker(ROUTECHK_EXE, dir, {"--ignore=R008,R020,R002", "R.TXT"});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.out, note + Sjis("R.TXT: 警告はありませんでした。\r\n"));
}

TEST(ReportFormats, BadOptionValuesAreRefusedBehindTheBanner) {
  const struct {
    std::vector<std::string> args;
    std::string line;  // UTF-8, the refused value as the terminal is shown it
  } cases[] = {
      {{"--format=xml", "R.TXT"},
       "--format の値「xml」は使えません。text、gcc、json、sarif のどれかを指定してください。"},
      {{"R.TXT", "--format"},
       "--format のあとに、text、gcc、json、sarif のどれかを指定してください。"},
      {{"--format=", "R.TXT"},
       "--format のあとに、text、gcc、json、sarif のどれかを指定してください。"},
      {{"--ignore=R005,R999", "R.TXT"},
       "--ignore の「R999」は指摘のコードではありません。コードの一覧はマニュアルページにあり"
       "ます。"},
      {{"--ignore=R5\x1B", "R.TXT"},
       "--ignore の「R5<1B>」は指摘のコードではありません。コードの一覧はマニュアルページにあ"
       "ります。"},
      {{"R.TXT", "--ignore"},
       "--ignore のあとに、指摘のコードを「R005,S003」のように指定してください。"},
      // Before the file is looked for.
      {{"--format=html", "NOFILE.TXT"},
       "--format の値「html」は使えません。text、gcc、json、sarif のどれかを指定してください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDir dir;
    WriteBytes(dir.path() / "R.TXT", kRouteSource);
    ExpectOutcome(Checker(ROUTECHK_EXE, dir, c.args), dir,
                  ChkBanner("ROUTECHK") + Sjis(c.line) + kCRLF, 1, {{"R.TXT", kRouteSource}});
    ExpectOutcome(Checker(ALIASCHK_EXE, dir, c.args), dir,
                  ChkBanner("ALIASCHK") + Sjis(c.line) + kCRLF, 1, {{"R.TXT", kRouteSource}});
  }
}

}  // namespace
