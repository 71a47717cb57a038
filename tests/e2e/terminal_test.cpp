// The tools on a pseudo-terminal: in a UTF-8 locale every banner, question, warning,
// announcement and summary reads as UTF-8 and the paths (UTF-8 already) stay intact;
// in the C locale the terminal gets the same Shift-JIS bytes as a pipe. The files
// written are the same either way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/expect.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/terminal_run.h"
#include "support/tool_run.h"

namespace {

using namespace expect;
namespace fs = std::filesystem;

constexpr const char* kUtf8Locale = "C.UTF-8";
constexpr const char* kCLocale = "C";
constexpr const char* kJapaneseLocale = "ja_JP.UTF-8";

// True when this machine has the locale `name` (ja_JP.UTF-8 must be generated).
bool HasLocale(const char* name) {
  bool has = std::setlocale(LC_CTYPE, name) != nullptr;
  std::setlocale(LC_CTYPE, "C");
  if (!has) std::printf("skipped %s: not installed (locale-gen it)\n", name);
  return has;
}

TerminalResult OnTerminal(const char* exe, const TempDir& dir, std::vector<std::string> args,
                          const char* locale, std::vector<std::string> answers = {}) {
  TerminalChild child;
  child.exe = exe;
  child.args = std::move(args);
  child.cwd = dir.path();
  child.locale = locale;
  child.prompt = "[Y/N] ";
  child.answers = std::move(answers);
  return RunOnTerminal(child);
}

// A directory whose name puts the first byte of a kanji of the warning line at the
// last place of the 128-byte buffer: "[警告] " (7 bytes), the 103-byte path of the
// source and ": line No.    4" (15 bytes) fill 125, so ": 内" has 内 at 127 and 128.
const std::string kLongDirectory =
    "経路データ経路データ経路データ経路データ経路データ" + std::string(14, 'x');
const std::string kRouteSource = kLongDirectory + "/ルート.TXT";

TEST(TerminalTest, RoutepakAsksWarnsAndWritesTheSameFiles) {
  ASSERT_EQ(kRouteSource.size(), 103u);
  const std::string source = Lines({Sjis("# A1 東京 3"), "12 34", "0", "xx"});
  const std::string listing = Entry("A1", Sjis("東京"), 3, 1);
  const std::string listing_path = kLongDirectory + "/TEVO_USD.RT";
  const std::string data_path = kLongDirectory + "/TEVO_URT.DAT";
  const Files files = {
      {kRouteSource, source}, {listing_path, listing}, {data_path, Values({12, 34, 0})}};
  const std::string utf8 =
      "ROUTEPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
      "Version 1.0  (C) tevo-udtools\r\n" +
      listing_path + " がすでに存在します。上書きしますか？ [Y/N] " + data_path +
      " がすでに存在します。上書きしますか？ [Y/N] " + "[警告] " + kRouteSource +
      ": line No.    4: 内容を無視しました。\r\n" + "理由は routechk " + kRouteSource +
      " で確かめられます。\r\n";
  // Behind the warnings, the checker's command that tells why.
  const std::string today = RouteBanner() + Asked(listing_path) + Asked(data_path) +
                            Warning(kRouteSource, 4) + Sjis("理由は routechk ") + kRouteSource +
                            Sjis(" で確かめられます。\r\n");
  for (const char* locale : {kUtf8Locale, kJapaneseLocale, kCLocale}) {
    SCOPED_TRACE(locale);
    if (!HasLocale(locale)) continue;  // ja_JP.UTF-8 where the machine lacks it
    const bool utf8_locale = locale != std::string(kCLocale);
    TempDir dir;
    WriteBytes(dir.path() / kRouteSource, source);
    WriteBytes(dir.path() / listing_path, "old");
    WriteBytes(dir.path() / data_path, "old");
    // Each answer is typed only once its question is on the terminal.
    TerminalResult got = OnTerminal(ROUTEPAK_EXE, dir, {kRouteSource}, locale, {"Y\r", "Y\r"});
    EXPECT_EQ(Show(got.shown), Show(utf8_locale ? utf8 : today));
    EXPECT_EQ(got.exit_code, 0);
    EXPECT_TRUE(SameFiles(files, Snapshot(dir.path())));
  }
}

TEST(TerminalTest, AliaspakAnnouncesAndSumsUp) {
  const std::string path = "別名/ALIAS.TXT";
  const std::string table_path = "別名/TEVO_USD.DAT";
  const std::string source = Lines({Sjis("1130101 東京 1 1"), "", Sjis("JY やまのてせん 1 1")});
  const Files files = {{path, source},
                       {table_path, Header(1) + Record(1, 1, Sjis("東京"), "1130101") +
                                        Record(1, 1, Sjis("やまのてせん"), "JY")}};
  const std::string utf8 =
      "ALIASPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
      "Version 1.0  (C) tevo-udtools\r\n" +
      table_path + " を新規に作成しました。\r\n" +
      "東京          を発着駅エイリアスとして登録\r\n"
      "やまのてせん  を経路関係データの読みとして登録\r\n" +
      table_path + " を出力しました。\r\n" + "発着駅エイリアスの個数は 1 個でした。\r\n";
  const std::string today = PakBanner() + Created(table_path) + Station(Sjis("東京")) +
                            Reading(Sjis("やまのてせん")) + Summary(table_path, 1);
  for (const char* locale : {kUtf8Locale, kCLocale}) {
    SCOPED_TRACE(locale);
    TempDir dir;
    WriteBytes(dir.path() / path, source);
    TerminalResult got = OnTerminal(ALIASPAK_EXE, dir, {path}, locale);
    EXPECT_EQ(Show(got.shown), Show(locale == kUtf8Locale ? utf8 : today));
    EXPECT_EQ(got.exit_code, 0);
    EXPECT_TRUE(SameFiles(files, Snapshot(dir.path())));

    // A refusal that joins the argument and a text of the tool's own, and on a terminal
    // the line that names what is not there.
    TerminalResult refused = OnTerminal(ALIASPAK_EXE, dir, {"別名/NONE.TXT"}, locale);
    EXPECT_EQ(Show(refused.shown),
              Show(locale == kUtf8Locale
                       ? "ALIASPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
                         "Version 1.0  (C) tevo-udtools\r\n"
                         "別名/NONE.TXT が見つかりません。\r\n"
                         "別名/NONE.TXT というファイルはありません。\r\n"
                       : PakBanner() + "別名/NONE.TXT" + Sjis(" が見つかりません。\r\n") +
                             "別名/NONE.TXT" + Sjis(" というファイルはありません。\r\n")));
    EXPECT_EQ(refused.exit_code, 1);
  }
}

// A name cut inside a kanji: its lone first byte shows as U+FFFD, and the columns
// behind it stay where they are.
TEST(TerminalTest, AliaslstListsWithACutName) {
  const std::string cut = Sjis("1あいうえおか") + Sjis("き").substr(0, 1);
  const std::string table = Header(1) + Record(2, -5, cut, "1130101");
  const std::string utf8 =
      "ALIASLST - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
      "Version 1.0α  (C) tevo-udtools\r\n" +
      Blanks(9) + "\t" + Blanks(14) + "\t  0\t    1\r\n" +
      "1130101  \t1あいうえおか\uFFFD\t  2\t   -5\r\n";
  const std::string today = LstBanner() + Listed("", "", 0, 1) + Listed("1130101", cut, 2, -5);
  for (const char* locale : {kUtf8Locale, kCLocale}) {
    SCOPED_TRACE(locale);
    TempDir dir;
    WriteBytes(dir.path() / "表/TEVO_USD.DAT", table);
    TerminalResult got = OnTerminal(ALIASLST_EXE, dir, {"表/TEVO_USD.DAT"}, locale);
    EXPECT_EQ(Show(got.shown), Show(locale == kUtf8Locale ? utf8 : today));
    EXPECT_EQ(got.exit_code, 0);
  }
}

// A name cut inside a kanji by aliaspak's 14-byte column: on a UTF-8 terminal its lone
// first byte shows as U+FFFD and 「を」 behind it stays whole. TEVO_ENCODING=UTF-8
// shows the same on a terminal of any locale; Shift_JIS gives every terminal the bytes
// a pipe gets.
TEST(TerminalTest, ACutNameNeverTakesTheNextCharacter) {
  const std::string name = Sjis("羽田空港第1・第2ターミナル");  // 14 bytes end in 第's first
  const std::string source = Lines({"1130101 " + name + " 1 1"});
  const std::string utf8 =
      "ALIASPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
      "Version 1.0  (C) tevo-udtools\r\n"
      "TEVO_USD.DAT を新規に作成しました。\r\n"
      "羽田空港第1・\uFFFDを発着駅エイリアスとして登録\r\n"
      "TEVO_USD.DAT を出力しました。\r\n発着駅エイリアスの個数は 1 個でした。\r\n";
  const std::string bytes = PakBanner() + Created("TEVO_USD.DAT") + Station(name.substr(0, 14)) +
                            Summary("TEVO_USD.DAT", 1);
  struct Case {
    std::optional<std::string> setting;
    const char* locale;
    bool in_utf8;
  };
  for (const Case& c : {Case{std::nullopt, kUtf8Locale, true}, Case{std::nullopt, kCLocale, false},
                        Case{"UTF-8", kCLocale, true}, Case{"Shift_JIS", kUtf8Locale, false}}) {
    SCOPED_TRACE(std::string(c.locale) + " TEVO_ENCODING=" + c.setting.value_or("(unset)"));
    ScopedEnvironment environment("TEVO_ENCODING", c.setting);
    TempDir dir;
    WriteBytes(dir.path() / "A.TXT", source);
    TerminalResult got = OnTerminal(ALIASPAK_EXE, dir, {"A.TXT"}, c.locale);
    EXPECT_EQ(Show(got.shown), Show(c.in_utf8 ? utf8 : bytes));
    EXPECT_EQ(got.exit_code, 0);
  }
}

// The usage text, a thousand bytes and more in one write, reads on a UTF-8 terminal as
// the Shift-JIS bytes that a pipe gets, decoded: no character is broken where the
// 128-byte deliveries meet. In the C locale the terminal gets those bytes themselves.
TEST(TerminalTest, HelpReadsWholeOnAUtf8Terminal) {
  for (const char* exe : {ROUTEPAK_EXE, ALIASPAK_EXE, ALIASLST_EXE}) {
    SCOPED_TRACE(exe);
    TempDir dir;
    RunResult piped = ::Run(ToolChild(exe, dir, {"--help"}));
    ASSERT_EQ(piped.exit_code, 0);
    ASSERT_GT(piped.out.size(), 512u);
    TerminalResult shown = OnTerminal(exe, dir, {"--help"}, kUtf8Locale);
    EXPECT_EQ(Show(shown.shown), Show(Utf8(piped.out)));
    EXPECT_EQ(shown.shown.find("\\x"), std::string::npos);
    EXPECT_EQ(shown.exit_code, 0);
    TerminalResult raw = OnTerminal(exe, dir, {"--help"}, kCLocale);
    EXPECT_EQ(Show(raw.shown), Show(piped.out));
  }
}

// The lister and the checkers take the same path to the terminal: their banner (on
// standard error) and their source or report (on standard output) read on a UTF-8
// terminal as the Shift-JIS bytes a pipe gets, decoded, one channel after the other;
// in the C locale the terminal gets those bytes themselves.
TEST(TerminalTest, ListerAndCheckersReadAsUtf8) {
  struct Case {
    const char* exe;
    std::vector<std::string> args;
  };
  TempDir dir;
  // A route entry with a glued "#" and a value that wraps, for the checker's findings;
  // the compiled files of a clean source for the lister.
  WriteBytes(dir.path() / "CHECK.TXT",
             Lines({Sjis("#JY02 山手線外回り 1"), "70000 5", Sjis("１２ 3")}));
  WriteBytes(dir.path() / "ALIAS.TXT",
             Lines({Sjis("; 駅の一覧"), Sjis("1130101 羽田空港第1・第2ターミナル 1 70000")}));
  WriteBytes(dir.path() / "TEVO_USD.RT", Entry("A1", Sjis("東京"), 3, 1));
  WriteBytes(dir.path() / "TEVO_URT.DAT", Values({12, 34, 0}));
  const std::vector<Case> cases = {{ROUTELST_EXE, {"TEVO_USD.RT"}},
                                   {ROUTECHK_EXE, {"CHECK.TXT"}},
                                   {ALIASCHK_EXE, {"ALIAS.TXT"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    RunResult piped = ::Run(ToolChild(c.exe, dir, c.args));
    ASSERT_NE(piped.out.find('\x81'), std::string::npos) << "no Japanese on standard output";
    TerminalResult shown = OnTerminal(c.exe, dir, c.args, kUtf8Locale);
    EXPECT_EQ(Show(shown.shown), Show(Utf8(piped.err) + Utf8(piped.out)));
    EXPECT_EQ(shown.exit_code, piped.exit_code);
    TerminalResult raw = OnTerminal(c.exe, dir, c.args, kCLocale);
    EXPECT_EQ(Show(raw.shown), Show(piped.err + piped.out));
  }
}

// A run-time error stop, a refusal and a declined question on a terminal: behind
// everything the run shows, one line in words (what failed, on which file, what the
// number means, what to do; the hint to --help; that nothing was changed), as UTF-8 in
// a UTF-8 locale and as Shift-JIS bytes in the C locale. The same run with the error
// channel a pipe gets none of it.
TEST(TerminalTest, ErrorsAreSaidInWordsOnATerminal) {
  struct Case {
    const char* what;
    const char* exe;
    std::vector<std::string> args;
    void (*prepare)(const TempDir& dir);
    std::string held;                  // a file another run holds exclusively meanwhile
    std::vector<std::string> answers;  // typed at each question
    long long file_size_limit;
    std::string stdout_path;
    int exit_code;
    std::string tail;  // what the terminal shows last (UTF-8), the words line included
    std::string words;
  };
  const std::vector<Case> cases = {
      {"a read-only output",
       ALIASPAK_EXE,
       {"ALIAS.TXT"},
       [](const TempDir& dir) {
         WriteBytes(dir.path() / "ALIAS.TXT", "1 A 1 1\r\n");
         WriteBytes(dir.path() / "TEVO_USD.DAT", "old");
         fs::permissions(dir.path() / "TEVO_USD.DAT", fs::perms::owner_read);
       },
       "",
       {"Y\r"},
       -1,
       "",
       5,
       "Runtime error 005 at 0003:0006.\r\n",
       "TEVO_USD.DAT に書き込めませんでした（5: アクセスが拒否されました）。書き込み権限を確かめて"
       "ください。読み取り専用のファイルには書き込めません。\r\n"},
      {"a source another run holds",
       ROUTEPAK_EXE,
       {"r.txt"},
       [](const TempDir& dir) { WriteBytes(dir.path() / "r.txt", "5\r\n"); },
       "r.txt",
       {},
       -1,
       "",
       32,
       "Runtime error 032 at 0001:0007.\r\n",
       "r.txt を調べられませんでした（32: 同時に動いている別のプロセスが使っています）。そのプロ"
       "セスが終わってから、もう一度実行してください。\r\n"},
      {"a full disk under the data file",
       ROUTEPAK_EXE,
       {"r.txt"},
       [](const TempDir& dir) {
         std::string source = Lines({"# A1 X"});
         for (int i = 0; i < 60; ++i) source += "5\r\n";
         WriteBytes(dir.path() / "r.txt", source);
       },
       "",
       {},
       100,
       "",
       101,
       "Runtime error 101 at 0002:000D.\r\n",
       "TEVO_URT.DAT に書き込めませんでした（101: ディスクがいっぱいです）。ディスクの空きを増や"
       "してから、もう一度実行してください。\r\n"
       "TEVO_URT.DAT は途中までしか書き込まれていません。\r\n"},
      {"standard output on a full device",
       ROUTELST_EXE,
       {"TEVO_USD.RT"},
       [](const TempDir& dir) {
         WriteBytes(dir.path() / "TEVO_USD.RT", Entry("A1", "X", 3, 1));
         WriteBytes(dir.path() / "TEVO_URT.DAT", Values({12, 34, 0}));
       },
       "",
       {},
       -1,
       "/dev/full",
       101,
       "",
       "標準出力に書き込めませんでした（101: ディスクがいっぱいです）。ディスクの空きを増やして"
       "から、もう一度実行してください。\r\n"
       "標準出力は途中までしか書き出されていません。\r\n"},
      {"no argument",
       ROUTEPAK_EXE,
       {},
       [](const TempDir&) {},
       "",
       {},
       -1,
       "",
       1,
       "入力ファイルを指定してください。\r\n",
       "使い方は routepak --help で確かめられます。\r\n"},
      {"an output that is the source",
       ALIASPAK_EXE,
       {"TEVO_USD.DAT"},
       [](const TempDir& dir) { WriteBytes(dir.path() / "TEVO_USD.DAT", "1 A 1 1\r\n"); },
       "",
       {},
       -1,
       "",
       1,
       "TEVO_USD.DAT は入力ファイルと同じファイルです。\r\n",
       "TEVO_USD.DAT は aliaspak が書き出すファイルです。入力にはエイリアスソースを指定してくださ"
       "い。\r\n"},
      {"a listing given to routepak",
       ROUTEPAK_EXE,
       {"TEVO_USD.RT"},
       [](const TempDir& dir) { WriteBytes(dir.path() / "TEVO_USD.RT", Entry("A1", "X", 3, 1)); },
       "",
       {},
       -1,
       "",
       1,
       "TEVO_USD.RT は入力ファイルと同じファイルです。\r\n",
       "TEVO_USD.RT は routepak "
       "が書き出すファイルです。入力には経路ソースを指定してください。\r\n"},
      {"a name that is no file",
       ROUTEPAK_EXE,
       {"ROUTE.TX"},
       [](const TempDir& dir) { WriteBytes(dir.path() / "ROUTE.TXT", "5\r\n"); },
       "",
       {},
       -1,
       "",
       1,
       "入力ファイルが見つかりません。\r\n",
       "ROUTE.TX というファイルはありません。\r\n"},
      {"an option routepak does not have",
       ROUTEPAK_EXE,
       {"-v", "ROUTE.TXT"},
       [](const TempDir& dir) { WriteBytes(dir.path() / "ROUTE.TXT", "5\r\n"); },
       "",
       {},
       -1,
       "",
       1,
       "入力ファイルが見つかりません。\r\n",
       "-v というファイルはありません。\r\nオプションは --help、--version、-y だけです。\r\n"},
      {"an option of a tool without -y",
       ROUTECHK_EXE,
       {"-y"},
       [](const TempDir&) {},
       "",
       {},
       -1,
       "",
       1,
       "入力ファイルが見つかりません。\r\n",
       "-y というファイルはありません。\r\nオプションは --help、--version、--format、--ignore だけです。\r\n"},
      {"a directory",
       ALIASLST_EXE,
       {"adir"},
       [](const TempDir& dir) { fs::create_directory(dir.path() / "adir"); },
       "",
       {},
       -1,
       "",
       1,
       "ファイルが見つかりません。\r\n",
       "adir はディレクトリです。ファイルを指定してください。\r\n"},
      {"a listing without its data file",
       ROUTELST_EXE,
       {"TEVO_USD.RT"},
       [](const TempDir& dir) { WriteBytes(dir.path() / "TEVO_USD.RT", Entry("A1", "X", 3, 1)); },
       "",
       {},
       -1,
       "",
       1,
       "TEVO_URT.DAT が見つかりません。\r\n",
       "経路データファイル TEVO_URT.DAT は、経路一覧 TEVO_USD.RT と同じディレクトリに置いてく"
       "ださい。\r\n"},
      {"an answer that is not Y",
       ROUTEPAK_EXE,
       {"r.txt"},
       [](const TempDir& dir) {
         WriteBytes(dir.path() / "r.txt", "5\r\n");
         WriteBytes(dir.path() / "TEVO_USD.RT", "old");
       },
       "",
       {"Yes\r"},
       -1,
       "",
       1,
       "TEVO_USD.RT がすでに存在します。上書きしますか？ [Y/N] ",
       "Y（または y）と答えたときだけ上書きします。\r\n中止しました。ファイルは何も変更していませ"
       "ん。\r\n"},
      {"the end of the input before an answer (Ctrl-D)",
       ALIASPAK_EXE,
       {"ALIAS.TXT"},
       [](const TempDir& dir) {
         WriteBytes(dir.path() / "ALIAS.TXT", "1 A 1 1\r\n");
         WriteBytes(dir.path() / "TEVO_USD.DAT", "old");
       },
       "",
       {"\x04"},
       -1,
       "",
       1,
       "TEVO_USD.DAT がすでに存在します。上書きしますか？ [Y/N] \r\n",
       "答えがないまま標準入力が終わりました。\r\n中止しました。ファイルは何も変更していません。"
       "\r\n"},
      {"a declined question",
       ALIASPAK_EXE,
       {"ALIAS.TXT"},
       [](const TempDir& dir) {
         WriteBytes(dir.path() / "ALIAS.TXT", "1 A 1 1\r\n");
         WriteBytes(dir.path() / "TEVO_USD.DAT", "old");
       },
       "",
       {"N\r"},
       -1,
       "",
       1,
       "TEVO_USD.DAT がすでに存在します。上書きしますか？ [Y/N] ",
       "Y（または y）と答えたときだけ上書きします。\r\n中止しました。ファイルは何も変更していませ"
       "ん。\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* locale : {kUtf8Locale, kCLocale}) {
      SCOPED_TRACE(locale);
      TempDir dir;
      c.prepare(dir);
      TerminalChild child;
      child.exe = c.exe;
      child.args = c.args;
      child.cwd = dir.path();
      child.locale = locale;
      child.prompt = "[Y/N] ";
      child.answers = c.answers;
      child.file_size_limit = c.file_size_limit;
      child.stdout_path = c.stdout_path;
      std::optional<HeldFile> held;
      if (!c.held.empty()) held.emplace(dir.path() / c.held, true);
      TerminalResult got = RunOnTerminal(child);
      held.reset();
      const std::string tail = c.tail + c.words;
      const std::string want = locale == kUtf8Locale ? tail : Sjis(tail);
      ASSERT_GE(got.shown.size(), want.size()) << Show(got.shown);
      EXPECT_EQ(Show(got.shown.substr(got.shown.size() - want.size())), Show(want));
      EXPECT_EQ(got.exit_code, c.exit_code);
    }
    // With the error channel a pipe: the same end, and no words anywhere.
    TempDir dir;
    c.prepare(dir);
    std::string input;
    for (const std::string& answer : c.answers) input += answer + "\n";
    ChildRun child = ToolChild(c.exe, dir, c.args, input);
    child.file_size_limit = c.file_size_limit;
    child.stdout_path = c.stdout_path;
    std::optional<HeldFile> held;
    if (!c.held.empty()) held.emplace(dir.path() / c.held, true);
    RunResult piped = ::Run(child);
    held.reset();
    EXPECT_EQ(piped.exit_code, c.exit_code);
    EXPECT_EQ(piped.err.find(Sjis(c.words)), std::string::npos) << Show(piped.err);
    EXPECT_EQ(piped.out.find(Sjis(c.words)), std::string::npos) << Show(piped.out);
  }
}

// routelst and aliaslst given a file that is not their kind, by its content: one line
// behind the banner on a terminal, and the run as on any file (aliaslst lists every
// record); through a pipe nothing is added.
TEST(TerminalTest, ListersSayWhenAFileIsNotTheirKind) {
  const std::string listing = Entry("A1", "X", 1, 1);
  const std::string table = Header(0);
  const struct {
    const char* exe;
    std::string banner;
    std::string bytes;
    std::string line;
  } cases[] = {
      {ALIASLST_EXE, LstBanner(), listing,
       Sjis("F.BIN は経路一覧（TEVO_USD.RT）のようです。aliaslst はそのまま 28 "
            "バイトずつ表示します。\r\n")},
      {ALIASLST_EXE, LstBanner(), "1 A 1 1\r\n" + std::string(30, 'x'),
       Sjis("F.BIN は経路ソースかエイリアスソースのようです。aliaslst はそのまま 28 "
            "バイトずつ表示します。\r\n")},
      {ROUTELST_EXE, RoutelstBanner(), table,
       Sjis("F.BIN はエイリアステーブル（TEVO_USD.DAT）のようです。routelst "
            "が読むのは経路一覧（TEVO_USD.RT）です。\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.bytes));
    TempDir dir;
    WriteBytes(dir.path() / "F.BIN", c.bytes);
    WriteBytes(dir.path() / "TEVO_URT.DAT", "");
    RunResult piped = ::Run(ToolChild(c.exe, dir, {"F.BIN"}));
    EXPECT_EQ(piped.err.find(c.line), std::string::npos);
    TerminalResult got = OnTerminal(c.exe, dir, {"F.BIN"}, kCLocale);
    EXPECT_EQ(got.exit_code, piped.exit_code);
    EXPECT_EQ(Show(got.shown.substr(0, c.banner.size() + c.line.size())), Show(c.banner + c.line));
    if (c.exe == std::string(ALIASLST_EXE)) {
      EXPECT_EQ(Show(got.shown), Show(c.banner + c.line + piped.out));
    }
  }
}

// The explicit piped case: a read-only output stops as it always has, the report the
// only line on standard output, the error channel the banner and the question only.
TEST(TerminalTest, APipedErrorChannelGetsNoWords) {
  TempDir dir;
  WriteBytes(dir.path() / "ALIAS.TXT", "1 A 1 1\r\n");
  WriteBytes(dir.path() / "TEVO_USD.DAT", "old");
  fs::permissions(dir.path() / "TEVO_USD.DAT", fs::perms::owner_read);
  RunResult got = Aliaspak(dir, {"ALIAS.TXT"}, "Y\r\n");
  EXPECT_EQ(Show(got.err), Show(PakBanner() + Asked("TEVO_USD.DAT")));
  EXPECT_EQ(Show(got.out), Show(Report("005 at 0003:0006")));
  EXPECT_EQ(got.exit_code, 5);
}

// Ctrl-C at the question: on a line of its own behind the prompt, that nothing was
// changed; exit code 255 and the old files as they were. (A pipe gets no such line:
// RoutepakTest.KeyboardBreakAtThePromptEndsWith255AndNoReport.)
TEST(TerminalTest, ABreakAtTheQuestionIsSaid) {
  for (const char* locale : {kUtf8Locale, kCLocale}) {
    SCOPED_TRACE(locale);
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", "5\r\n");
    WriteBytes(dir.path() / "TEVO_USD.RT", "old");
    TerminalResult got = OnTerminal(ROUTEPAK_EXE, dir, {"r.txt"}, locale, {"\x03"});
    const std::string tail =
        "TEVO_USD.RT がすでに存在します。上書きしますか？ [Y/N] \r\n"
        "中断しました。ファイルは何も変更していません。\r\n";
    const std::string want = locale == kUtf8Locale ? tail : Sjis(tail);
    ASSERT_GE(got.shown.size(), want.size()) << Show(got.shown);
    EXPECT_EQ(Show(got.shown.substr(got.shown.size() - want.size())), Show(want));
    EXPECT_EQ(got.exit_code, 255);
    EXPECT_TRUE(SameFiles({{"r.txt", "5\r\n"}, {"TEVO_USD.RT", "old"}}, Snapshot(dir.path())));
  }
}

// Answers read from a file while the error channel is the terminal: nothing echoed the
// answer, so what the end says about it starts on a line of its own.
TEST(TerminalTest, AnAnswerFromAFileIsSaidOnANewLine) {
  struct Case {
    std::string answers;
    std::string words;
  };
  const Case cases[] = {
      {"n\n", "Y（または y）と答えたときだけ上書きします。\r\n"},
      {"", "答えがないまま標準入力が終わりました。\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.answers));
    TempDir dir;
    WriteBytes(dir.path() / "A.TXT", "1 A 1 1\r\n");
    WriteBytes(dir.path() / "TEVO_USD.DAT", "old");
    WriteBytes(dir.path() / "answers", c.answers);
    TerminalChild child;
    child.exe = ALIASPAK_EXE;
    child.args = {"A.TXT"};
    child.cwd = dir.path();
    child.locale = kUtf8Locale;
    child.stdin_path = (dir.path() / "answers").string();
    TerminalResult got = RunOnTerminal(child);
    EXPECT_EQ(Show(got.shown),
              Show("ALIASPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
                   "Version 1.0  (C) tevo-udtools\r\n"
                   "TEVO_USD.DAT がすでに存在します。上書きしますか？ [Y/N] \r\n" +
                   c.words + "中止しました。ファイルは何も変更していません。\r\n"));
    EXPECT_EQ(got.exit_code, 1);
  }
}

// Arguments behind the first are named as unused, right behind the banner, and -y is
// the option, not one of them; the run goes on. A pipe gets no such line
// (RoutepakTest.OnlyTheFirstArgumentCounts).
TEST(TerminalTest, UnusedArgumentsAreNamed) {
  for (const char* locale : {kUtf8Locale, kCLocale}) {
    SCOPED_TRACE(locale);
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", "5\r\n");
    TerminalResult got =
        OnTerminal(ROUTEPAK_EXE, dir, {"r.txt", "-y", "経路.TXT", "--verbose"}, locale);
    const std::string unused = "2 つ目以降の引数（経路.TXT、--verbose）は使いません。\r\n";
    EXPECT_EQ(Show(got.shown),
              Show(locale == kUtf8Locale
                       ? "ROUTEPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
                         "Version 1.0  (C) tevo-udtools\r\n" +
                             unused +
                             "TEVO_USD.RT を新規に作成しました。\r\n"
                             "TEVO_URT.DAT を新規に作成しました。\r\n"
                       : RouteBanner() + Sjis("2 つ目以降の引数（") + "経路.TXT" +
                             Sjis("、--verbose）は使いません。\r\n") + CreatedBoth()));
    EXPECT_EQ(got.exit_code, 0);
  }
}

// With the options of aliaslst and the checkers, the unused arguments are those that are
// neither the file nor an option or its value.
TEST(TerminalTest, OptionsAreNoUnusedArguments) {
  TempDir dir;
  WriteBytes(dir.path() / "T.DAT", Header(0));
  TerminalResult got = OnTerminal(ALIASLST_EXE, dir,
                                  {"--format", "tsv", "T.DAT", "X.DAT", "--format=csv"}, kCLocale);
  EXPECT_EQ(
      Show(got.shown),
      Show(LstBanner() + Sjis("2 つ目以降の引数（X.DAT）は使いません。\r\n") + "0,header,,,0,0\n"));
  EXPECT_EQ(got.exit_code, 0);
  got = OnTerminal(ALIASLST_EXE, dir, {"--format=json", "T.DAT"}, kCLocale);
  EXPECT_EQ(got.shown.find(Sjis("は使いません")), std::string::npos) << Show(got.shown);
}

// A checker's options and their values are no unused arguments; what else stands
// beside the source is named.
TEST(TerminalTest, ACheckersOptionsAreNoUnusedArguments) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "# A1 X\r\n5\r\n0\r\n");
  TerminalResult got = OnTerminal(
      ROUTECHK_EXE, dir, {"--format", "gcc", "r.txt", "--ignore=R005", "extra"}, kUtf8Locale);
  EXPECT_EQ(Show(got.shown), Show("ROUTECHK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
                                  "Version 1.0  (C) tevo-udtools\r\n"
                                  "2 つ目以降の引数（extra）は使いません。\r\n"));
  EXPECT_EQ(got.exit_code, 0);
  got = OnTerminal(ROUTECHK_EXE, dir, {"r.txt", "--ignore", "R005", "--format=text"}, kUtf8Locale);
  EXPECT_EQ(Show(got.shown), Show("ROUTECHK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
                                  "Version 1.0  (C) tevo-udtools\r\n"
                                  "r.txt: 警告はありませんでした。\r\n"));
}

// -y on a terminal: each question with its answer on one line, as a log shows them.
TEST(TerminalTest, YesOptionShowsTheAnswers) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  WriteBytes(dir.path() / "TEVO_USD.RT", "old");
  WriteBytes(dir.path() / "TEVO_URT.DAT", "old");
  TerminalResult got = OnTerminal(ROUTEPAK_EXE, dir, {"-y", "r.txt"}, kUtf8Locale);
  EXPECT_EQ(Show(got.shown),
            Show("ROUTEPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n"
                 "Version 1.0  (C) tevo-udtools\r\n"
                 "TEVO_USD.RT がすでに存在します。上書きしますか？ [Y/N] y\r\n"
                 "TEVO_URT.DAT がすでに存在します。上書きしますか？ [Y/N] y\r\n"));
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_TRUE(SameFiles({{"r.txt", "5\r\n"}, {"TEVO_USD.RT", ""}, {"TEVO_URT.DAT", Values({5})}},
                        Snapshot(dir.path())));
}

// What only a user without the superuser's rights meets: a source that cannot be read
// is said as such, not as missing; a new output that its directory refuses points at
// the directory's rights, not at a read-only file.
TEST(TerminalTest, RightsAreSaidAsRights) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads and writes regardless of rights";
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  fs::permissions(dir.path() / "r.txt", fs::perms::none);
  TerminalResult unreadable = OnTerminal(ROUTEPAK_EXE, dir, {"r.txt"}, kUtf8Locale);
  fs::permissions(dir.path() / "r.txt", fs::perms::owner_all);
  const std::string read_words =
      "入力ファイルが見つかりません。\r\nr.txt "
      "は読み取れません。読み取り権限を確かめてください。\r\n";
  ASSERT_GE(unreadable.shown.size(), read_words.size());
  EXPECT_EQ(Show(unreadable.shown.substr(unreadable.shown.size() - read_words.size())),
            Show(read_words));
  EXPECT_EQ(unreadable.exit_code, 1);

  WriteBytes(dir.path() / "sub" / "r.txt", "5\r\n");
  fs::permissions(dir.path() / "sub", fs::perms::owner_read | fs::perms::owner_exec);
  TerminalResult refused = OnTerminal(ROUTEPAK_EXE, dir, {"sub/r.txt"}, kUtf8Locale);
  fs::permissions(dir.path() / "sub", fs::perms::owner_all);
  const std::string create_words =
      "sub/TEVO_USD.RT に書き込めませんでした（5: アクセスが拒否されました）。ファイルを作るディレ"
      "クトリの書き込み権限を確かめてください。\r\n";
  ASSERT_GE(refused.shown.size(), create_words.size());
  EXPECT_EQ(Show(refused.shown.substr(refused.shown.size() - create_words.size())),
            Show(create_words));
  EXPECT_EQ(refused.exit_code, 5);
}

}  // namespace
