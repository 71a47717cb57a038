// routechk and aliaschk, run as real executables in a scratch directory, each case held
// against its compiler: the checker's report (standard output), banner, exit code and
// untouched directory, then routepak or aliaspak on the same source and every byte it
// stored. A finding's text says what the compiler makes of the line; the compiled
// files of the same case show it did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/expect.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;

// Runs one of the two checkers with no standard input text, for the cases that compare a finished
// run. The call site is a default argument, so it is taken where a test calls Checker and handed
// on to Run, instead of being taken inside this helper. Tests that must feed input, break the run
// or limit its output build a ChildRun themselves and start it with ::Run.
RunResult Checker(const char* exe, const TempDir& dir, std::vector<std::string> args,
                  CallSite where = CallSite::Current()) {
  return Run(ToolChild(exe, dir, std::move(args)), where);
}

// One report line: "[警告 <code>] " (or "[注意 <code>] " for a note), the source, the
// line number in 5 bytes, ": " and the text (UTF-8 here, Shift-JIS in the report; `raw`
// bytes are appended as they are).
struct Line {
  long number;
  std::string code;
  std::string text;
  // A note changes the tag of its own line and nothing else: it adds nothing to the count in the
  // last line of the report and leaves the exit code at 0. It defaults to false so that an
  // ordinary finding can be written with three values.
  bool note = false;
  std::string raw = "";
};

// Builds the whole expected standard output: the lines in the order given, then the closing line.
// The order matters, because the result is compared byte for byte; a case must list its findings
// exactly as the checker delivers them.
std::string ReportOf(const std::string& source, const std::vector<Line>& lines) {
  std::string report;
  long findings = 0;
  for (const Line& line : lines) {
    // The text is converted to Shift-JIS here, so the cases can be written in UTF-8. The source
    // name and the code are appended unconverted, which works because the callers pass ASCII for
    // both.
    report += Sjis(line.note ? "[注意 " : "[警告 ") + line.code + "] " + source + ": line No." +
              Right(line.number, 5) + ": " + Sjis(line.text) + line.raw + kCRLF;
    // Only findings are counted. Two findings and one note give "2 件" in the closing line, and a
    // report holding notes alone still closes with the sentence used for no findings at all.
    if (!line.note) ++findings;
  }
  // The closing line is present even for an empty list, so a source without findings is expected
  // to give exactly this one line and not an empty output.
  report += source +
            (findings == 0 ? Sjis(": 警告はありませんでした。")
                           : Sjis(": 警告は ") + std::to_string(findings) + Sjis(" 件でした。")) +
            kCRLF;
  return report;
}

// Derives the expected exit code from the same list that gives the report, so the two cannot drift
// apart in a case: 2 as soon as one finding is present, 0 for an empty list or notes alone. Code 1
// and the run-time error codes belong to runs that never finish a report, and those tests state
// them directly.
int CodeOf(const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (!line.note) return 2;
  }
  return 0;
}

// ---- Refusals, a clean source, the run-time error stop -------------------------

TEST(Checkers, RefuseAMissingArgumentAndAMissingSource) {
  // The inner braces matter: the first element is an argument list with nothing in it, the second
  // a list holding one argument made of a blank and a tab. Both must end the same way, with code 1
  // and an empty directory.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {" \t"}}) {
    TempDir dir;
    ExpectOutcome(Checker(ROUTECHK_EXE, dir, args), dir,
                  ChkBanner("ROUTECHK") + Sjis("入力ファイルを指定してください。\r\n"), 1, {});
    ExpectOutcome(Checker(ALIASCHK_EXE, dir, args), dir,
                  ChkBanner("ALIASCHK") + Sjis("入力ファイルを指定してください。\r\n"), 1, {});
  }
  TempDir dir;
  // The two messages differ on purpose of the comparison: routechk does not name the missing
  // source, aliaschk puts the name in front. Sharing one expected string between these two calls
  // would fail.
  ExpectOutcome(Checker(ROUTECHK_EXE, dir, {"NOFILE.TXT"}), dir,
                ChkBanner("ROUTECHK") + Sjis("入力ファイルが見つかりません。\r\n"), 1, {});
  ExpectOutcome(Checker(ALIASCHK_EXE, dir, {"NOFILE.TXT"}), dir,
                ChkBanner("ALIASCHK") + Sjis("NOFILE.TXT が見つかりません。\r\n"), 1, {});
}

TEST(Checkers, CleanExamplesExitWithZeroAndWriteNothing) {
  TempDir dir;
  std::string route = ReadBytes(std::string(EXAMPLES_DIR) + "/ROUTE.TXT");
  std::string alias = ReadBytes(std::string(EXAMPLES_DIR) + "/ALIAS.TXT");
  WriteBytes(dir.path() / "ROUTE.TXT", route);
  WriteBytes(dir.path() / "ALIAS.TXT", alias);
  Files files = {{"ROUTE.TXT", route}, {"ALIAS.TXT", alias}};
  // An empty list stands for a report that is the closing line alone, so any note or finding drawn
  // by the example route source fails here.
  ExpectOutcome(Checker(ROUTECHK_EXE, dir, {"ROUTE.TXT"}), dir, ChkBanner("ROUTECHK"), 0, files,
                ReportOf("ROUTE.TXT", {}));
  // The example's one section break is where the station aliases end: a note.
  RunResult got = Checker(ALIASCHK_EXE, dir, {"ALIAS.TXT"});
  // This report is checked in pieces because the line number of the note depends on where the
  // example has its section break. The closing sentence still proves that no finding was counted,
  // and the snapshot below takes over the check that both sources are untouched and nothing was
  // added.
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.err, ChkBanner("ALIASCHK"));
  EXPECT_NE(got.out.find(Sjis("[注意 A002] ALIAS.TXT: line No.")), std::string::npos) << Show(got.out);
  EXPECT_TRUE(got.out.ends_with(Sjis("ALIAS.TXT: 警告はありませんでした。\r\n")));
  EXPECT_TRUE(SameFiles(files, Snapshot(dir.path())));
}

#ifdef __linux__
// A source that opens but fails at its first read: error 162 at the first read check.
TEST(Checkers, ReadFailureStopsWithTheRunTimeError) {
  TempDir dir;
  // Opening /proc/self/mem succeeds, but a read at offset 0 asks for an address that is not mapped
  // and fails, which gives an open that works followed by a failing read. The "self" part is
  // resolved by the process that opens the link, so it means the checker and not the test.
  std::filesystem::create_symlink("/proc/self/mem", dir.path() / "mem");
  ExpectOutcome(Checker(ROUTECHK_EXE, dir, {"mem"}), dir, ChkBanner("ROUTECHK"), 162, {},
                Report("162 at 0006:0006"));
  ExpectOutcome(Checker(ALIASCHK_EXE, dir, {"mem"}), dir, ChkBanner("ALIASCHK"), 162, {},
                Report("162 at 0007:0006"));
}

// A keyboard break while the source is still being read ends the run with 255.
TEST(Checkers, KeyboardBreakEndsWith255) {
  for (const char* exe : {ROUTECHK_EXE, ALIASCHK_EXE}) {
    SCOPED_TRACE(exe);
    TempDir dir;
    // The source is a pipe the checker reads as it goes, so the break may come before
    // or after its first finding is delivered: what standard output got is a prefix of
    // the report of the whole source, and never a run-time error report.
    RunResult whole = ::Run(ToolChild(exe, dir, {"/dev/stdin"}, "5\r\n"));
    ASSERT_TRUE(whole.exit_code == 0 || whole.exit_code == 2) << whole.exit_code;
    ChildRun child = ToolChild(exe, dir, {"/dev/stdin"}, "5\r\n");
    // The break is tied to the end of the banner on standard error, so it cannot arrive before the
    // checker has started up and written its banner. Sending it straight after the start would
    // test the start-up instead of the reading.
    child.interrupt_when_stderr_has = "(C) tevo-udtools\r\n";
    RunResult got = ::Run(child);
    EXPECT_EQ(got.exit_code, 255);
    // Cutting the full report to the length received makes this a prefix test. Text that is not in
    // the report, such as a run-time error line, breaks the equality, and so does output longer
    // than the report, because substr stops at its end.
    EXPECT_EQ(Show(got.out), Show(whole.out.substr(0, got.out.size())));
    // Strictly shorter: the complete report must never come out together with code 255, since its
    // closing line would make a broken run look finished.
    EXPECT_LT(got.out.size(), whole.out.size());
  }
}

// A report with findings whose last block cannot be delivered (standard output into a
// file on a full disk, here a file-size limit below the report's length) is no
// finished report: the run ends as a run-time error, not with 2.
TEST(Checkers, ReportCutByAFullDiskIsARuntimeError) {
  struct Case {
    const char* exe;
    std::string source;
  };
  // Each source must draw at least one finding, or the piped run would end with 0 and there would
  // be no 2 to tell apart from 101. In the first, 70000 does not fit 16 bits, while the final "0"
  // closes the route; in the second, both lines are single tokens.
  const std::vector<Case> cases = {{ROUTECHK_EXE, Lines({"# A1 X", "70000 5", "0"})},
                                   {ALIASCHK_EXE, Lines({"A", "B"})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    TempDir dir;
    WriteBytes(dir.path() / "SRC.TXT", c.source);
    // Into a pipe, the same source draws findings; into the file, every whole 128-byte
    // block of that report fits the limit and only the last, partial one does not.
    RunResult piped = ::Run(ToolChild(c.exe, dir, {"SRC.TXT"}));
    ASSERT_EQ(piped.exit_code, 2);
    // Guards the set-up. If the report were an exact multiple of 128 bytes, the limit computed
    // below would equal its full length, everything would fit and no write would fail. A change to
    // the wording of a finding can trip this without any fault in the checkers; the source then
    // needs another length.
    ASSERT_NE(piped.out.size() % 128, 0u);
    ChildRun child = ToolChild(c.exe, dir, {"SRC.TXT"});
    child.stdout_path = (dir.path() / "REPORT.TXT").string();
    // Integer division rounds down to whole blocks: a report of 300 bytes would give 300 / 128 *
    // 128 = 256, leaving 44 bytes that cannot be written.
    child.file_size_limit = static_cast<long long>(piped.out.size() / 128 * 128);
    RunResult got = ::Run(child);
    EXPECT_EQ(got.exit_code, 101);
    // The whole blocks arrived; the report of the error has no room behind them.
    EXPECT_EQ(Show(ReadBytes(dir.path() / "REPORT.TXT")),
              Show(piped.out.substr(0, piped.out.size() / 128 * 128)));
  }
}
#endif

// ---- routechk against routepak --------------------------------------------------

struct RouteCase {
  const char* what;
  std::vector<std::string> source;  // lines, each ended with CR LF
  std::vector<Line> report;
  // One Entry for each route that is stored, in source order, giving code, name, kind and start
  // index as they end up after cutting and conversion. It is empty when every header line was
  // ignored, but the file is still expected to exist.
  std::string listing;       // what routepak writes, built from its rules
  // The values in the order stored, closing zeros included. Start indexes count from 1 over this
  // whole list: values 1, 2 and 3 ahead of the first route make that route start at 4.
  std::vector<int> values;   // the route data
  // Not every finding has a warning behind it. A cut name or a wrapped value is stored without a
  // word from routepak, so such a line appears in the report but not here; a line appears here
  // when routepak drops it.
  std::vector<long> warned;  // the lines routepak warns about
};

// Runs both programs on one source in one directory. The checker goes first, and its outcome also
// proves that only R.TXT is there, so routepak then finds no old output and is expected to report
// both files as created. The bytes come as a separate parameter because some cases are not plain
// CR LF lines; c.source is not read here.
void ExpectRouteCase(const RouteCase& c, const std::string& bytes) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  WriteBytes(dir.path() / "R.TXT", bytes);
  ExpectOutcome(Checker(ROUTECHK_EXE, dir, {"R.TXT"}), dir, ChkBanner("ROUTECHK"), CodeOf(c.report),
                {{"R.TXT", bytes}}, ReportOf("R.TXT", c.report));
  std::string warnings;
  for (long line : c.warned) warnings += Warning("R.TXT", line);
  // The exit code is 0 even when lines were warned about and dropped. A source that makes routepak
  // stop therefore cannot be a RouteCase and needs a test of its own.
  ExpectOutcome(Routepak(dir, {"R.TXT"}), dir, RouteBanner() + CreatedBoth() + warnings, 0,
                {{"R.TXT", bytes}, {"TEVO_USD.RT", c.listing}, {"TEVO_URT.DAT", Values(c.values)}});
}

// These shared sentences are tails or whole texts of findings. They stay in UTF-8 and are joined
// to the rest of a text before ReportOf converts it, so they must not be converted here as well.
const std::string kIgnored = "routepak はこの行に警告を出して無視します。";
const std::string kRange = "値は 1 から 32767 で書いてください。";
// Values before the first route entry (R021), said on the first line that writes one.
const std::string kBefore =
    "最初の経路（#）の行より前に経路データがあります。routepak はこの行からの値を "
    "TEVO_URT.DAT の先頭に書き込みますが、どの経路もその値を指しません。値を経路の行の後ろに"
    "移すか、削除してください。";
// A route whose values are not closed by a 0 (R022): before the next entry, or at the end.
std::string UnclosedNext(const std::string& code, int line) {
  return "経路コード「" + code + "」（" + std::to_string(line) +
         " 行目）の値が「0」の行で終わっていません。TEVO はこの経路の値に続けて、次の経路の値"
         "も読みます。この行の前に「0」だけの行を入れてください。";
}
std::string UnclosedLast(const std::string& code, int line) {
  return "経路コード「" + code + "」（" + std::to_string(line) +
         " 行目）の値が「0」の行で終わっていません。ファイルの最後の経路で、TEVO "
         "はこの経路の終わりを見つけられません。ファイルの最後に「0」だけの行を入れてください。";
}

// Each case lists its findings in the order of the report, which goes by line and, within one
// line, by a fixed order the expected text depends on. Many routes are left without a closing "0"
// on purpose of keeping the source small, so their R022 or the R011 note shows up beside the
// finding the case is named for.
TEST(Routechk, EveryFindingAgreesWithRoutepak) {
  // The code 山手線外回り has 12 bytes and is cut at 9: four characters of 2 bytes plus the first byte
  // of the fifth, which the report shows as <89>. Codes are cut through a character like this,
  // whereas a route name is cut before the character that would be split, so 13 bytes of it can
  // remain instead of 14.
  const std::string kai_lead = Sjis("回").substr(0, 1);
  // The numbers follow 16-bit wrapping: 70000 - 65536 = 4464 is stored, while 40000 - 65536 =
  // -25536 is negative and drops the line. A second value that becomes 0 is left out and the first
  // one kept; a negative one drops the whole line. The kind is the first byte minus 48, so "A"
  // (65) gives 17 and 普, whose first byte is 149, gives 101. A header without a kind is stored
  // with 6.
  const RouteCase cases[] = {
      {"another first byte",
       {"x 1"},
       {{1,
         "R002", "「x」で始まる行は、コメント（;）、経路の見出し（#）、データ行（数字）のどれにもなりません。" +
             kIgnored}},
       "",
       {},
       {1}},
      {"full-width digits",
       {Sjis("１２ ３４")},
       {{1,
         "R002", "「１２」は全角の数字で始まるので、データ行になりません。" + kIgnored +
             "数字は半角で書いてください。"}},
       "",
       {},
       {1}},
      {"a sign",
       {"-5 3"},
       {{1,
         "R002", "「-5」は符号で始まるので、データ行になりません。" + kIgnored +
             "値は 1 から 32767 の数で、符号を付けずに書いてください。"}},
       "",
       {},
       {1}},
      {"a dollar first",
       {"$10 3"},
       {{1,
         "R002", "「$10」は「$」で始まるので、データ行になりません。" + kIgnored +
             "行の最初の値は 10 進数で書いてください。"}},
       "",
       {},
       {1}},
      {"a full-width #",
       {Sjis("＃ A1 東京")},
       {{1,
         "R002", "「＃」は全角の記号で始まるので、経路の見出しにもコメントにもなりません。" + kIgnored +
             "半角の「#」か「;」を使ってください。"}},
       "",
       {},
       {1}},
      {"blanks and tabs only, and an empty line",
       {" \t", ""},
       {{1, "R001", "空白とタブだけの行です。" + kIgnored + "空の行にするか、行を削除してください。"}},
       "",
       {},
       {1}},
      {"# glued to the code",
       {Sjis("#JY2 山手線外回り 1")},
       {{1,
         "R003", "「#」の直後に空白がありません。「#"
         "JY2」は丸ごと無視され、経路コードは「山手線外」と「回」の前半 1 "
         "バイト、経路名は「1」になります。「#」のあとに空白を入れてください。"},
        {1,
         "R005", "経路コード「山手線外回り」は 9 バイトを超えています（12 バイト）。先頭 9 "
         "バイトだけが書き込まれ、「山手線外」と「回」の前半 1 バイトになります。"},
        {1,
         "R011", "経路コード「山手線外<89>」には値がありません。ファイルの最後の経路で、開始位置 1 "
         "の値はありません。",
         true}},
       Entry(Sjis("山手線外") + kai_lead, "1", 6, 1),
       {},
       {}},
      {"# glued, nothing left",
       {"#A1 X"},
       {{1,
         "R003", "「#」の直後に空白がありません。「#"
         "A1」は丸ごと無視され、経路コードか経路名がなくなるので、この行は無視されます。「#"
         "」のあとに空白を入れてください。"}},
       "",
       {},
       {1}},
      {"no name, no code",
       {"# A1", "#"},
       {{1, "R004", "経路名がありません。" + kIgnored +
                "「# A1 東京 3」のように、「#」のあとに経路コード、経路名、種別を書いてください。"},
        {2,
         "R004", "経路コードと経路名がありません。" + kIgnored +
             "「# A1 東京 3」のように、「#」のあとに経路コード、経路名、種別を書いてください。"}},
       "",
       {},
       {1, 2}},
      {"a name split at byte 14, and one cut at 14",
       {Sjis("# N1 羽田空港第1・第2ターミナル"), "1", "# N2 ABCDEFGHIJKLMNOP", "2"},
       {{1,
         "R006", "経路名「羽田空港第1・第2ターミナル」は 14 バイトを超えています（26 バイト）。14 "
         "バイト目で全角文字が分かれるため、その文字の手前まで（13 "
         "バイト）が書き込まれ、「羽田空港第1・」になります。"},
        {3, "R022", UnclosedNext("N1", 1)},
        {3,
         "R006", "経路名「ABCDEFGHIJKLMNOP」は 14 バイトを超えています（16 バイト）。先頭 14 "
         "バイトだけが書き込まれ、「ABCDEFGHIJKLMN」になります。"},
        {4, "R022", UnclosedLast("N2", 3)}},
       Entry("N1", Sjis("羽田空港第1・"), 6, 1) + Entry("N2", "ABCDEFGHIJKLMN", 6, 2),
       {1, 2},
       {}},
      {"kinds that are not one digit",
       {Sjis("# K1 東京 10"), "1", Sjis("# K2 大阪 A"), "2", Sjis("# K3 京都 普通"), "3"},
       {{1,
         "R007", "種別「10」は 1 桁の数字ではありません。種別は先頭の 1 バイトだけで決まり、1 "
         "として書き込まれます。種別は 0 から 9 の 1 桁で書いてください。"},
        {3, "R022", UnclosedNext("K1", 1)},
        {3,
         "R007", "種別「A」は 1 桁の数字ではありません。種別は先頭の 1 バイトだけで決まり、17 "
         "として書き込まれます。種別は 0 から 9 の 1 桁で書いてください。"},
        {5, "R022", UnclosedNext("K2", 3)},
        {5,
         "R007", "種別「普通」は 1 桁の数字ではありません。種別は先頭の 1 バイトだけで決まり、101 "
         "として書き込まれます。種別は 0 から 9 の 1 桁で書いてください。"},
        {6, "R022", UnclosedLast("K3", 5)}},
       Entry("K1", Sjis("東京"), 1, 1) + Entry("K2", Sjis("大阪"), 17, 2) +
           Entry("K3", Sjis("京都"), 101, 3),
       {1, 2, 3},
       {}},
      {"a token past the kind",
       {Sjis("# A1 東京 3 駅"), "1"},
       {{1, "R008", "種別のあとの「駅」以降は無視されます。"}, {2, "R022", UnclosedLast("A1", 1)}},
       Entry("A1", Sjis("東京"), 3, 1),
       {1},
       {}},
      {"a first value that is no number",
       {"12,34"},
       {{1, "R013", "値「12,34」は数値として解釈できないので 0 とみなされ、この行は無視されます。"}},
       "",
       {},
       {1}},
      {"first values that wrap",
       {"70000", "40000 1"},
       {{1, "R021", kBefore},
        {1, "R014", "値「70000」は 16 ビットに収まらず、4464 として書き込まれます。" + kRange},
        {2,
         "R014", "値「40000」は 16 ビットに収まらず、-25536 になるので、この行は無視されます。" + kRange}},
       "",
       {4464},
       {2}},
      {"a first value of 00",
       {"00 5"},
       {{1,
         "R015", "最初の値が 0 なので、この行は無視されます。0 "
         "を書き込むには「0」だけの行にしてください。"}},
       "",
       {},
       {1}},
      {"second values",
       {"5 x", "5 0", "5 -3", "5 70000", "5 65536", "5 $FFFF"},
       {{1, "R021", kBefore},
        {1,
         "R016", "2 つ目の値「x」は数値として解釈できないので 0 とみなされ、最初の値 5 "
         "だけが書き込まれます。"},
        {2, "R018", "2 つ目の値の 0 は書き込まれず、最初の値 5 だけが書き込まれます。"},
        {3, "R019", "2 つ目の値「-3」は負の数なので、この行は無視されます。" + kRange},
        {4, "R017", "2 つ目の値「70000」は 16 ビットに収まらず、4464 として書き込まれます。" + kRange},
        {5,
         "R017", "2 つ目の値「65536」は 16 ビットに収まらず、0 になるので、最初の値 5 "
         "だけが書き込まれます。" +
             kRange},
        {6, "R017", "2 つ目の値「$FFFF」は 16 ビットに収まらず、-1 になるので、この行は無視されます。" +
                kRange}},
       "",
       {5, 5, 5, 4464, 5},
       {3, 6}},
      {"a token past the second value, and 0 with more",
       {"3 4 5", "0 5"},
       {{1, "R021", kBefore},
        {1, "R020", "3 つ目の値「5」以降は無視されます。1 行に書ける値は 2 つまでです。"},
        {2,
         "R012", "「0」の行では 0 "
         "だけが書き込まれ、後ろの「5」以降は無視されます。別の値は次の行に書いてください。"}},
       "",
       {3, 4, 0},
       {}},
      {"a duplicate route code",
       {Sjis("# A1 東京"), "1", Sjis("# A1 大阪"), "2"},
       {{3, "R022", UnclosedNext("A1", 1)},
        {3, "R010", "経路コード「A1」は 1 行目と同じです。同じ経路コードの経路が 2 つ書き込まれます。"},
        {4, "R022", UnclosedLast("A1", 3)}},
       Entry("A1", Sjis("東京"), 6, 1) + Entry("A1", Sjis("大阪"), 6, 2),
       {1, 2},
       {}},
      {"a route without values of its own (a note)",
       {Sjis("# A1 東京"), Sjis("# B2 大阪"), "1"},
       {{1, "R011", "経路コード「A1」には値がありません。開始位置は次の経路と同じ 1 です。", true},
        {3, "R022", UnclosedLast("B2", 2)}},
       Entry("A1", Sjis("東京"), 6, 1) + Entry("B2", Sjis("大阪"), 6, 1),
       {1},
       {}},
      // A note belongs to its route entry's line: it comes after that line's findings
      // and before those of every later line, although routechk only knows it when the
      // next route entry or the end of the source has been reached.
      {"a note before the findings of the lines behind it",
       {Sjis("# A1 東京"), "x 1", Sjis("# B2 大阪 10"), "1"},
       {{1, "R011", "経路コード「A1」には値がありません。開始位置は次の経路と同じ 1 です。", true},
        {2,
         "R002", "「x」で始まる行は、コメント（;）、経路の見出し（#）、データ行（数字）のどれにもなりません。" +
             kIgnored},
        {3,
         "R007", "種別「10」は 1 桁の数字ではありません。種別は先頭の 1 バイトだけで決まり、1 "
         "として書き込まれます。種別は 0 から 9 の 1 桁で書いてください。"},
        {4, "R022", UnclosedLast("B2", 3)}},
       Entry("A1", Sjis("東京"), 6, 1) + Entry("B2", Sjis("大阪"), 1, 1),
       {1},
       {2}},
      {"the last route's note before an ignored data line behind it",
       {Sjis("# A1 東京"), "5 -3"},
       {{1,
         "R011", "経路コード「A1」には値がありません。ファイルの最後の経路で、開始位置 1 "
         "の値はありません。",
         true},
        {2, "R019", "2 つ目の値「-3」は負の数なので、この行は無視されます。" + kRange}},
       Entry("A1", Sjis("東京"), 6, 1),
       {},
       {2}},
      {"an entry routepak ignores is no next route: values behind it are the route's",
       {Sjis("# A1 東京"), "# C3", "2"},
       {{2,
         "R004", "経路名がありません。" + kIgnored +
             "「# A1 東京 3」のように、「#」のあとに経路コード、経路名、種別を書いてください。"},
        {3, "R022", UnclosedLast("A1", 1)}},
       Entry("A1", Sjis("東京"), 6, 1),
       {2},
       {2}},
      {"a byte that is no Shift-JIS",
       {"# A1 \x80X"},
       {{1,
         "S001", "Shift_JIS（CP932）の文字にならないバイトがあります。6 バイト目が <80> で、この行に 1 "
         "か所あります。文字コードを Shift_JIS にしてください。"},
        {1,
         "R011", "経路コード「A1」には値がありません。ファイルの最後の経路で、開始位置 1 "
         "の値はありません。",
         true}},
       Entry("A1", "\x80X", 6, 1),
       {},
       {}},
      {"the ideographic blank",
       {Sjis("# A1　東京 3")},
       {{1,
         "S003", "全角の空白は区切りになりません。「A1　東京」は 1 "
         "つのトークンとして読まれます。区切りには半角の空白かタブを使ってください。"},
        {1,
         "R011", "経路コード「A1　東京」には値がありません。ファイルの最後の経路で、開始位置 1 "
         "の値はありません。",
         true}},
       Entry(Sjis("A1　東京"), "3", 6, 1),
       {},
       {}},
      {"values before the first route entry, said once",
       {"1 2", "3", Sjis("# A1 東京 1"), "5", "0"},
       {{1, "R021", kBefore}},
       Entry("A1", Sjis("東京"), 1, 4),
       {1, 2, 3, 5, 0},
       {}},
      {"routes not closed by 0, before the next route and at the end",
       {"# A1 X 1", "3 4", "; B2", "# B2 Y 1", "5 6", "; end"},
       {{4, "R022", UnclosedNext("A1", 1)}, {6, "R022", UnclosedLast("B2", 4)}},
       Entry("A1", "X", 1, 1) + Entry("B2", "Y", 1, 3),
       {3, 4, 5, 6},
       {}},
      {"a route closed by 0 behind more values, and by 0 with a token after it",
       {"# A1 X 1", "0", "3", "0 9", "# B2 Y 1", "5", "0"},
       {{4, "R012",
         "「0」の行では 0 "
         "だけが書き込まれ、後ろの「9」以降は無視されます。別の値は次の行に書いてください。"}},
       Entry("A1", "X", 1, 1) + Entry("B2", "Y", 1, 4),
       {0, 3, 0, 5, 0},
       {}},
      {"code and name swapped (a note), and pairs that only look alike",
       {Sjis("# 緑線 MD01 1"), "1", "0", Sjis("# 東京 X 1"), "2", "0", Sjis("# 緑 MD-1 1"), "3",
        "0"},
       {{1, "R023",
         "経路コード「緑線」に全角文字があり、経路名「MD01」は半角の英数字だけです。コードと名前が"
         "入れ替わっていませんか。routepak はこのまま書き込みます。逆なら「# 経路コード 経路名 "
         "種別」の順に直してください。",
         true}},
       Entry(Sjis("緑線"), "MD01", 1, 1) + Entry(Sjis("東京"), "X", 1, 3) +
           Entry(Sjis("緑"), "MD-1", 1, 5),
       {1, 0, 2, 0, 3, 0},
       {}},
  };
  // Lines puts CR LF behind every element, including the last, so line numbers in the reports are
  // simply positions in the source list counted from 1.
  for (const RouteCase& c : cases) ExpectRouteCase(c, Lines(c.source));
}

// The findings of the text itself, where the bytes are not lines of CR LF.
TEST(Routechk, TextFindingsAgreeWithRoutepak) {
  // The semicolon and 254 letters fill exactly 255 bytes, so the ten digits lie wholly behind the
  // cut.
  std::string long_line = ";" + std::string(254, 'a') + "0123456789";
  // One byte of semicolon and 253 letters make 254, which puts the first byte of 東 at position 255
  // and its second behind the cut. The character is split, and the case expects no finding because
  // the line is a comment.
  std::string split_line = ";" + std::string(253, 'a') + Sjis("東京");
  // Same lengths as the comment line above, 255 + 10 = 265 bytes, but this one starts with a digit
  // and is read as data. Only the 7 survives; the digits behind the cut must not turn up as a
  // second value.
  std::string data_line = "7" + std::string(254, ' ') + "0123456789";
  // Pairs a case with its exact bytes, since these sources depend on long lines, a 0x1A or a
  // missing line end. The source list of each case stays empty. Where a digit follows 0x1A, the
  // literal is written in two parts, because \x1A6 in one literal would be read as a single,
  // longer escape.
  const struct {
    RouteCase c;
    std::string bytes;
  } cases[] = {
      {{"a line over 255 bytes",
        {},
        {{1,
          "S002", "行の長さが 265 バイトで、255 バイトを超えています。先頭 255 バイトだけが読まれ、残りの "
          "10 バイト（「0123456789」から）は読まれません。行を 255 バイト以内にしてください。"},
         {1, "R021", kBefore}},
        "",
        {7},
        {}},
       data_line + "\r\n"},
      // A comment is dropped whole: what it holds, cut or not, is no finding.
      {{"a comment over 255 bytes", {}, {{2, "R021", kBefore}}, "", {7}, {}},
       long_line + "\r\n7\r\n"},
      {{"a comment cut inside a character", {}, {}, "", {}, {}}, split_line + "\r\n"},
      {{"the ideographic blank and bytes that are no Shift-JIS in a comment", {}, {}, "", {}, {}},
       Sjis("; 山手線　外回り") + "\x80\xFD\r\n"},
      {{"0x1A at the start of a line",
        {},
        {{1, "R021", kBefore},
         {2,
          "S004", "0x1A（Ctrl-Z）はテキストの終わりとして扱われ、その後ろの 3 バイトは読まれません。0x1A "
          "を取り除いてください。"}},
        "",
        {5},
        {}},
       "5\r\n\x1A"
       "6\r\n"},
      {{"0x1A inside a line, and one at the very end (no finding)",
        {},
        {{1, "R021", kBefore},
         {1,
          "S004", "0x1A（Ctrl-Z）はテキストの終わりとして扱われ、その後ろの 1 バイトは読まれません。0x1A "
          "を取り除いてください。"}},
        "",
        {5},
        {}},
       "5\x1A"
       "6"},
      {{"a 0x1A as the last byte", {}, {{1, "R021", kBefore}}, "", {5}, {}}, "5\r\n\x1A"},
      // At the cut: a line of 254 or 255 bytes is read whole (its second value is 89),
      // one of 256 loses its last byte (8).
      {{"a line of 254 bytes", {}, {{1, "R021", kBefore}}, "", {7, 89}, {}}, "7" + std::string(251, ' ') + "89\r\n"},
      {{"a line of 255 bytes", {}, {{1, "R021", kBefore}}, "", {7, 89}, {}}, "7" + std::string(252, ' ') + "89\r\n"},
      {{"a line of 256 bytes",
        {},
        {{1,
          "S002", "行の長さが 256 バイトで、255 バイトを超えています。先頭 255 バイトだけが読まれ、残りの "
          "1 バイト（「9」から）は読まれません。行を 255 バイト以内にしてください。"},
         {1, "R021", kBefore}},
        "",
        {7, 8},
        {}},
       "7" + std::string(253, ' ') + "89\r\n"},
  };
  for (const auto& [c, bytes] : cases) ExpectRouteCase(c, bytes);
}

// A start index past 32767: routepak stops at the entry, routechk says so.
TEST(Routechk, StartIndexPast32767AgreesWithRoutepak) {
  std::string source;
  for (int i = 0; i < 16384; ++i) source += "1 1\r\n";  // 32768 values
  source += Sjis("# Z9 終点\r\n");
  TempDir dir;
  WriteBytes(dir.path() / "R.TXT", source);
  // routechk goes on after the entry at which routepak would stop, so the same line also gets the
  // note about a route without values. R021 is there because all the values stand before the first
  // header.
  ExpectOutcome(
      Checker(ROUTECHK_EXE, dir, {"R.TXT"}), dir, ChkBanner("ROUTECHK"), 2, {{"R.TXT", source}},
      ReportOf("R.TXT", {{1, "R021", kBefore},
                         {16385,
                          "R009", "この経路の開始位置は 32769 で、32767 を超えます。routepak "
                          "はこの行でエラーになって止まり、この経路以降は書き込まれません。"},
                         {16385,
                          "R011", "経路コード「Z9」には値がありません。ファイルの最後の経路で、開始位置 "
                          "32769 の値はありません。",
                          true}}));
  // All 32768 values were read before the entry that stops the run, so they are expected in the
  // data file although the listing stays empty. The run ends with 1 and leaves both files behind.
  std::vector<int> values(32768, 1);
  ExpectOutcome(Routepak(dir, {"R.TXT"}), dir,
                RouteBanner() + CreatedBoth() +
                    Sjis("[エラー] R.TXT: line No.16385: 開始位置が 32767 を超えます。\r\n"),
                1, {{"R.TXT", source}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", Values(values)}});
}

// ---- aliaschk against aliaspak --------------------------------------------------

struct AliasCase {
  const char* what;
  // Raw bytes instead of a list of lines, because a few cases need a 0x1A or a line built to an
  // exact length; the others pass the result of Lines.
  std::string bytes;
  std::vector<Line> report;
  // The header counts the station aliases only, while records of both sections follow it. A table
  // can thus be Header(1) with two or three records behind it.
  std::string table;  // what aliaspak stores, built from the record rules
};

// Runs aliaschk, then aliaspak, on the same source. The first outcome proves the directory still
// holds A.TXT alone, so aliaspak has no old table to ask about and needs no answer on standard
// input.
void ExpectAliasCase(const AliasCase& c) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  WriteBytes(dir.path() / "A.TXT", c.bytes);
  ExpectOutcome(Checker(ALIASCHK_EXE, dir, {"A.TXT"}), dir, ChkBanner("ALIASCHK"), CodeOf(c.report),
                {{"A.TXT", c.bytes}}, ReportOf("A.TXT", c.report));
  // Only the exit code and the files of the compiler run are compared; its announcements and
  // messages are not looked at here. A case has to be a source that aliaspak completes, because 0
  // is required.
  RunResult compiled = Aliaspak(dir, {"A.TXT"});
  EXPECT_EQ(compiled.exit_code, 0);
  EXPECT_TRUE(SameFiles({{"A.TXT", c.bytes}, {"TEVO_USD.DAT", c.table}}, Snapshot(dir.path())));
}

TEST(Aliaschk, EveryFindingAgreesWithAliaspak) {
  // This name has 26 bytes. The first 13 end after "・", so byte 14 is the first half of 第.
  // aliaspak stores that half, hence substr(0, 14) in the expected record, where the route listing
  // for the same name ends at 13 bytes.
  const std::string haneda = Sjis("羽田空港第1・第2ターミナル");
  // Kinds keep 8 bits and numbers 16: 300 - 256 = 44, -1 becomes 255, 70000 - 65536 = 4464, and
  // -32768 still fits and draws nothing. Text that is no number, or a missing field, is stored as
  // 0. Cases about something else spell out a kind and a number, since leaving them off draws
  // A012. The long line has 8 + 250 = 258 bytes, so 247 of its nines are read and three are not.
  const AliasCase cases[] = {
      {"a line of one token",
       Lines({"1234 TOKYO 0 0", "X", "1235 OSAKA 0 0"}),
       {{2,
         "A001", "「X」だけの行は区切り行になり、登録されません。この行より後は経路関係データの読みになりま"
         "す。登録するには、コードと名前を空白で区切って書いてください。"}},
       Header(1) + Record(0, 0, "TOKYO", "1234") + Record(0, 0, "OSAKA", "1235")},
      {"a single token after the first break",
       Lines({"1 A 0 0", "", "X", "2 B 0 0"}),
       {{2, "A002", "この区切り行より後は経路関係データの読みです。", true},
        {3,
         "A001", "「X」だけの行は区切り行になり、登録されません。区切り行はすでにあるので、何も変わりません"
         "。登録するには、コードと名前を空白で区切って書いてください。"}},
       Header(1) + Record(0, 0, "A", "1") + Record(0, 0, "B", "2")},
      {"the first break is a note, a later one a finding",
       Lines({"1 A 0 0", "", "2 B 0 0", " \t", "3 C 0 0"}),
       {{2, "A002", "この区切り行より後は経路関係データの読みです。", true},
        {4,
         "A003", "2 つ目以降の区切り行です。意味を持つのは最初の区切り行だけで、この行は何も変えません。"}},
       Header(1) + Record(0, 0, "A", "1") + Record(0, 0, "B", "2") + Record(0, 0, "C", "3")},
      {"a line meant as a comment",
       Lines({Sjis("; 駅の一覧 0 0")}),
       {{1,
         "A004", "エイリアスソースにはコメントを書けません。「;」で始まる行も登録され、コードは「;"
         "」、名前は「駅の一覧」になります。"}},
       Header(1) + Record(0, 0, Sjis("駅の一覧"), ";")},
      {"a code over 9 bytes",
       Lines({Sjis("ABCDEFGHIJKL 東京 0 0")}),
       {{1,
         "A005", "コード「ABCDEFGHIJKL」は 9 バイトを超えています（12 バイト）。先頭 9 "
         "バイトだけが登録され、「ABCDEFGHI」になります。"}},
       Header(1) + Record(0, 0, Sjis("東京"), "ABCDEFGHI")},
      {"a name over 14 bytes, split",
       Lines({"HND " + haneda + " 0 0"}),
       {{1,
         "A006", "名前「羽田空港第1・第2ターミナル」は 14 バイトを超えています（26 バイト）。先頭 14 "
         "バイトだけが登録され、「羽田空港第1・」と「第」の前半 1 バイトになります。名前を 14 "
         "バイト以内にしてください。"}},
       Header(1) + Record(0, 0, haneda.substr(0, 14), "HND")},
      {"kinds and numbers",
       Lines({"1 A x 0", "2 B 300 0", "3 C -1 0", "4 D 1 1.5", "5 E 1 70000", "6 F 1 -32768"}),
       {{1, "A007", "種別「x」は数値として解釈できないので、0 として登録されます。"},
        {2, "A007", "種別「300」は 0 から 255 に収まらず、44 として登録されます。"},
        {3, "A007", "種別「-1」は 0 から 255 に収まらず、255 として登録されます。"},
        {4, "A008", "番号「1.5」は数値として解釈できないので、0 として登録されます。"},
        {5, "A008", "番号「70000」は 16 ビットに収まらず、4464 として登録されます。"}},
       Header(6) + Record(0, 0, "A", "1") + Record(44, 0, "B", "2") + Record(255, 0, "C", "3") +
           Record(1, 0, "D", "4") + Record(1, 4464, "E", "5") + Record(1, -32768, "F", "6")},
      {"tokens past the fourth",
       Lines({"1 A 2 3 X Y"}),
       {{1, "A009", "番号のあとの「X」以降は無視されます。"}},
       Header(1) + Record(2, 3, "A", "1")},
      {"duplicate codes within a section, not across",
       Lines({"1 A 0 0", "1 B 0 0", "", "1 C 0 0", "1 D 0 0"}),
       {{2,
         "A010", "コード「1」は 1 行目と同じです。発着駅エイリアスの中で同じコードが 2 "
         "つ登録されます。"},
        {3, "A002", "この区切り行より後は経路関係データの読みです。", true},
        {5,
         "A010", "コード「1」は 4 行目と同じです。経路関係データの読みの中で同じコードが 2 "
         "つ登録されます。"}},
       Header(2) + Record(0, 0, "A", "1") + Record(0, 0, "B", "1") + Record(0, 0, "C", "1") +
           Record(0, 0, "D", "1")},
      {"a byte that is no Shift-JIS",
       Lines({"A1 \xFD 0 0"}),
       {{1,
         "S001", "Shift_JIS（CP932）の文字にならないバイトがあります。4 バイト目が <FD> で、この行に 1 "
         "か所あります。文字コードを Shift_JIS にしてください。"}},
       Header(1) + Record(0, 0, "\xFD", "A1")},
      {"a line over 255 bytes",
       "A1 N1 2 " + std::string(250, '9') + "\r\n",
       {{1,
         "S002", "行の長さが 258 バイトで、255 バイトを超えています。先頭 255 バイトだけが読まれ、残りの 3 "
         "バイト（「999」から）は読まれません。行を 255 バイト以内にしてください。"},
        {1, "A008", "番号「" + std::string(247, '9') +
                "」は数値として解釈できないので、0 として登録されます。"}},
       Header(1) + Record(2, 0, "N1", "A1")},
      // At the cut: lines of 254 and 255 bytes are read whole (number 34), one of 256
      // loses its last byte (number 3).
      {"a line of 254 bytes",
       "A1 N1 2" + std::string(245, ' ') + "34\r\n",
       {},
       Header(1) + Record(2, 34, "N1", "A1")},
      {"a line of 255 bytes",
       "A1 N1 2" + std::string(246, ' ') + "34\r\n",
       {},
       Header(1) + Record(2, 34, "N1", "A1")},
      {"a line of 256 bytes",
       "A1 N1 2" + std::string(247, ' ') + "34\r\n",
       {{1,
         "S002", "行の長さが 256 バイトで、255 バイトを超えています。先頭 255 バイトだけが読まれ、残りの 1 "
         "バイト（「4」から）は読まれません。行を 255 バイト以内にしてください。"}},
       Header(1) + Record(2, 3, "N1", "A1")},
      // aliaspak reads a line up to the separator behind its fourth token: a byte that
      // is no character counts as the last byte read, not as the first one left.
      {"a byte that is no Shift-JIS as the last byte read",
       Lines({"A B 1 2\x80"}),
       {{1,
         "S001", "Shift_JIS（CP932）の文字にならないバイトがあります。8 バイト目が <80> で、この行に 1 "
         "か所あります。文字コードを Shift_JIS にしてください。"},
        {1, "A008", "番号「2<80>」は数値として解釈できないので、0 として登録されます。"}},
       Header(1) + Record(1, 0, "B", "A")},
      {"a byte that is no Shift-JIS as the first byte left",
       Lines({"A B 1 2 \x80"}),
       {{1, "A009", "番号のあとの「<80>」以降は無視されます。"}},
       Header(1) + Record(1, 2, "B", "A")},
      {"a byte that is no Shift-JIS as the second byte left",
       Lines({"A B 1 2 X\x80"}),
       {{1, "A009", "番号のあとの「X<80>」以降は無視されます。"}},
       Header(1) + Record(1, 2, "B", "A")},
      {"bytes behind a 0x1A",
       "A1 N1 0 0\r\nA2 N2 0 0\x1A"
       "A3 N3\r\n",
       {{2,
         "S004", "0x1A（Ctrl-Z）はテキストの終わりとして扱われ、その後ろの 7 バイトは読まれません。0x1A "
         "を取り除いてください。"}},
       Header(2) + Record(0, 0, "N1", "A1") + Record(0, 0, "N2", "A2")},
      {"the ideographic blank",
       Lines({Sjis("A1　東京 X 0 0")}),
       {{1,
         "S003", "全角の空白は区切りになりません。「A1　東京」は 1 "
         "つのトークンとして読まれます。区切りには半角の空白かタブを使ってください。"}},
       Header(1) + Record(0, 0, "X", Sjis("A1　東京"))},
      {"no kind and no number, or no number",
       Lines({Sjis("1130101 東京"), Sjis("JY やまのてせん 1")}),
       {{1, "A012",
         "種別と番号がありません。aliaspak は種別 0、番号 0 として登録します。「1130101 東京 1 "
         "1」のように、名前のあとに種別と番号を書いてください。"},
        {2, "A012",
         "番号がありません。aliaspak は番号 0 として登録します。種別のあとに番号を書いてください。"}},
       Header(2) + Record(0, 0, Sjis("東京"), "1130101") + Record(1, 0, Sjis("やまのてせん"), "JY")},
      {"code and name swapped (a note), and pairs that only look alike",
       Lines({Sjis("緑ヶ丘 5101 1 1"), Sjis("東京 X 1 2"), Sjis("1130101 東京 1 3"),
              Sjis("緑 MD-1 1 4")}),
       {{1, "A013",
         "コード「緑ヶ丘」に全角文字があり、名前「5101」は半角の英数字だけです。コードと名前が入れ"
         "替わっていませんか。aliaspak はこのまま登録します。逆なら「コード 名前 種別 番号」の順"
         "に直してください。",
         true}},
       Header(4) + Record(1, 1, "5101", Sjis("緑ヶ丘")) + Record(1, 2, "X", Sjis("東京")) +
           Record(1, 3, Sjis("東京"), "1130101") + Record(1, 4, "MD-1", Sjis("緑"))},
  };
  // A failing case does not end the loop unless a helper uses a fatal check, so the trace set in
  // ExpectAliasCase is what tells the cases apart.
  for (const AliasCase& c : cases) ExpectAliasCase(c);
}

// Each byte that starts no Shift-JIS character, alone as a name: a finding of both
// checkers, and the byte stored as it is.
TEST(Checkers, EachByteThatIsNoCharacterIsAFinding) {
  const struct {
    const char* byte;
    const char* shown;
  } bytes[] = {
      {"\x80", "<80>"}, {"\xA0", "<A0>"}, {"\xFD", "<FD>"}, {"\xFE", "<FE>"}, {"\xFF", "<FF>"}};
  for (const auto& c : bytes) {
    SCOPED_TRACE(c.shown);
    // A std::string is needed for the concatenations below: "# A1 " + c.byte would try to add two
    // character pointers and not compile.
    const std::string byte = c.byte;
    // Builds the S001 line for a byte at position at, counted from 1. The offending byte is named
    // in its printable form, so both checkers are held to the same text apart from the position.
    auto finding = [&](int at) {
      return Line{1, "S001", "Shift_JIS（CP932）の文字にならないバイトがあります。" + std::to_string(at) +
                         " バイト目が " + c.shown +
                         " で、この行に 1 か所あります。文字コードを Shift_JIS にしてください。"};
    };
    // "# A1 " takes five bytes, so the name is byte 6. The lines "1" and "0" give the route a
    // value and close it; without them R011 or R022 would join the one finding expected.
    ExpectRouteCase({"a route name", {}, {finding(6)}, Entry("A1", byte, 6, 1), {1, 0}, {}},
                    Lines({"# A1 " + byte, "1", "0"}));
    // "A1 " takes three bytes, so the name is byte 4. The kind and number are written out to keep
    // A012 away.
    ExpectAliasCase({"an alias name",
                     Lines({"A1 " + byte + " 0 0"}),
                     {finding(4)},
                     Header(1) + Record(0, 0, byte, "A1")});
  }
}

// The station alias past 32767: aliaspak refuses the source, aliaschk says so.
TEST(Aliaschk, MoreThan32767StationAliasesAgreesWithAliaspak) {
  std::string source;
  for (int i = 1; i <= 32768; ++i) source += std::to_string(i) + " N 0 0\r\n";
  TempDir dir;
  WriteBytes(dir.path() / "A.TXT", source);
  ExpectOutcome(
      Checker(ALIASCHK_EXE, dir, {"A.TXT"}), dir, ChkBanner("ALIASCHK"), 2, {{"A.TXT", source}},
      ReportOf("A.TXT", {{32768,
                          "A011", "発着駅エイリアスが 32767 個を超えます。aliaspak "
                          "はこの行でエラーになって止まり、エイリアステーブルは完成しません。"}}));
  RunResult compiled = Aliaspak(dir, {"A.TXT"});
  EXPECT_EQ(compiled.exit_code, 1);
  std::string table = ReadBytes(dir.path() / "TEVO_USD.DAT");
  // The header and 32767 records of 28 bytes each make 28 * 32768: the alias that goes past the
  // limit is not stored.
  EXPECT_EQ(table.size(), 28u * 32768);
  // The header still says 0 although 32767 records follow it, which is how a table from a stopped
  // run differs from a finished one.
  EXPECT_EQ(table.substr(0, 28), Header(0));
}

}  // namespace
