// Standard output and the error channel under each value of TEVO_ENCODING, through
// pipes: unset and Shift_JIS give the same Shift-JIS bytes, UTF-8 gives those texts in
// UTF-8, and the files for TEVO are the same bytes whatever the setting. A text field
// cut inside a character shows U+FFFD in UTF-8 and leaves the text behind it whole;
// routelst's UTF-8 source holds only what routepak reads back to the same files.
#include <gtest/gtest.h>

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
#include "support/tool_run.h"

namespace {

using namespace expect;

struct Case {
  const char* name;
  const char* exe;
  Files files;
  std::vector<std::string> args;
  std::string input;
};

// A run of every tool that writes Japanese to both channels: announcements, a source,
// findings and warnings, with ASCII paths (whose bytes no setting changes).
std::vector<Case> Cases() {
  const std::string route_source = Lines({Sjis("# A1 東京 3"), "12 34", "0", "xx"});
  const std::string table =
      Header(1) + Record(1, 1, Sjis("東京"), "1130101") + Record(1, 1, Sjis("やまのてせん"), "JY");
  return {
      {"routepak", ROUTEPAK_EXE, {{"R.TXT", route_source}}, {"R.TXT"}, ""},
      {"routepak asks",
       ROUTEPAK_EXE,
       {{"R.TXT", route_source}, {"TEVO_USD.RT", "old"}, {"TEVO_URT.DAT", "old"}},
       {"R.TXT"},
       "Y\r\nN\r\n"},
      {"aliaspak",
       ALIASPAK_EXE,
       {{"A.TXT", Lines({Sjis("1130101 東京 1 1"), "", Sjis("JY やまのてせん 1 1")})}},
       {"A.TXT"},
       ""},
      {"aliaslst", ALIASLST_EXE, {{"TEVO_USD.DAT", table}}, {"TEVO_USD.DAT"}, ""},
      {"routelst",
       ROUTELST_EXE,
       {{"TEVO_USD.RT", Entry("A1", Sjis("東京"), 3, 1) + Sjis("壊れた行") + kCRLF},
        {"TEVO_URT.DAT", Values({12, 34, -5})}},
       {"TEVO_USD.RT"},
       ""},
      {"routechk",
       ROUTECHK_EXE,
       {{"R.TXT", route_source + Sjis("#A2 山手線外回り 1")}},
       {"R.TXT"},
       ""},
      {"aliaschk",
       ALIASCHK_EXE,
       {{"A.TXT", Lines({Sjis("1130101 東京 1 1"), Sjis("1130102 有楽町")})}},
       {"A.TXT"},
       ""},
  };
}

struct Outcome {
  RunResult run;
  Files files;
};

Outcome RunWith(const Case& c, std::optional<std::string> setting) {
  ScopedEnvironment environment("TEVO_ENCODING", setting);
  TempDir dir;
  for (const auto& [path, bytes] : c.files) WriteBytes(dir.path() / path, bytes);
  RunResult run = Run(ToolChild(c.exe, dir, c.args, c.input));
  return {run, Snapshot(dir.path())};
}

TEST(OutputEncodingTest, EachSettingGivesTheSameTextsInItsEncoding) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Outcome unset = RunWith(c, std::nullopt);
    // The run says something in Japanese, so the settings differ there.
    ASSERT_NE(Utf8(unset.run.out + unset.run.err), unset.run.out + unset.run.err);
    for (const char* value : {"", "Shift_JIS", "shift_jis"}) {
      SCOPED_TRACE(std::string("TEVO_ENCODING=") + value);
      Outcome same = RunWith(c, std::string(value));
      EXPECT_EQ(Show(same.run.out), Show(unset.run.out));
      EXPECT_EQ(Show(same.run.err), Show(unset.run.err));
      EXPECT_EQ(same.run.exit_code, unset.run.exit_code);
      EXPECT_TRUE(SameFiles(unset.files, same.files));
    }
    for (const char* value : {"UTF-8", "utf-8"}) {
      SCOPED_TRACE(std::string("TEVO_ENCODING=") + value);
      Outcome utf8 = RunWith(c, std::string(value));
      EXPECT_EQ(Show(utf8.run.out), Show(Utf8(unset.run.out)));
      EXPECT_EQ(Show(utf8.run.err), Show(Utf8(unset.run.err)));
      EXPECT_EQ(utf8.run.exit_code, unset.run.exit_code);
      EXPECT_TRUE(SameFiles(unset.files, utf8.files));  // Shift-JIS whatever the setting
    }
  }
}

#ifndef _WIN32
// True when this machine has the locale `name` (ja_JP.UTF-8 must be generated).
bool HasLocale(const char* name) {
  bool has = std::setlocale(LC_CTYPE, name) != nullptr;
  std::setlocale(LC_CTYPE, "C");
  return has;
}

// With TEVO_ENCODING unset, a pipe and a file get the character set of the locale
// (LC_CTYPE, as LC_ALL, LC_CTYPE or LANG set it): the C locale the Shift-JIS bytes,
// a UTF-8 locale the same texts in UTF-8; the files for TEVO never change.
TEST(OutputEncodingTest, UnsetFollowsTheLocaleOnPipesAndFiles) {
  struct Locale {
    const char* variable;
    const char* value;
    bool utf8;
  };
  const std::vector<Locale> locales = {{"LC_ALL", "C", false},
                                       {"LC_ALL", "POSIX", false},
                                       {"LC_ALL", "C.UTF-8", true},
                                       {"LC_CTYPE", "C.UTF-8", true},
                                       {"LC_ALL", "ja_JP.UTF-8", true}};
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Outcome today = RunWith(c, std::string("Shift_JIS"));
    for (const Locale& locale : locales) {
      SCOPED_TRACE(std::string(locale.variable) + "=" + locale.value);
      if (!HasLocale(locale.value)) {
        // Only where the machine lacks it (CI generates ja_JP.UTF-8 first).
        std::printf("skipped %s: not installed (locale-gen it)\n", locale.value);
        continue;
      }
      ScopedEnvironment environment(locale.variable, std::string(locale.value));
      Outcome piped = RunWith(c, std::nullopt);
      const std::string out = locale.utf8 ? Utf8(today.run.out) : today.run.out;
      const std::string err = locale.utf8 ? Utf8(today.run.err) : today.run.err;
      EXPECT_EQ(Show(piped.run.out), Show(out));
      EXPECT_EQ(Show(piped.run.err), Show(err));
      EXPECT_EQ(piped.run.exit_code, today.run.exit_code);
      EXPECT_TRUE(SameFiles(today.files, piped.files));
      // Standard output into a file: the same bytes as through the pipe.
      ScopedEnvironment setting("TEVO_ENCODING", std::nullopt);
      TempDir dir;
      for (const auto& [path, bytes] : c.files) WriteBytes(dir.path() / path, bytes);
      ChildRun child = ToolChild(c.exe, dir, c.args, c.input);
      child.stdout_path = "OUT.BIN";
      RunResult filed = ::Run(child);
      EXPECT_EQ(Show(ReadBytes(dir.path() / "OUT.BIN")), Show(out));
      EXPECT_EQ(Show(filed.err), Show(err));
      EXPECT_EQ(filed.exit_code, today.run.exit_code);
    }
  }
}
#endif

// The 14-byte name and the 9-byte code cut inside a kanji, and a path of the host's
// own (UTF-8) bytes: in UTF-8 each cut shows U+FFFD and 「を」 stays whole, the path
// keeps its bytes; with Shift_JIS every byte is the one written today.
TEST(OutputEncodingTest, ACutFieldShowsTheReplacementCharacter) {
  const std::string name = Sjis("羽田空港第1・第２旅客");  // cut after the lead byte of 第
  const std::string code = Sjis("東京都千代田");           // cut after the lead byte of 代
  const std::string source = Lines({code + " " + name + " 1 1"});
  // The directory as the tool receives it: the host's own bytes (UTF-8 on POSIX, the
  // ANSI code page on Windows), written in UTF-8 under TEVO_ENCODING=UTF-8 either way.
  const std::filesystem::path dir_path(u8"別名");
  const std::string dir_name = NameBytes(dir_path);
  for (const char* value : {"UTF-8", "Shift_JIS"}) {
    SCOPED_TRACE(value);
    ScopedEnvironment environment("TEVO_ENCODING", std::string(value));
    TempDir dir;
    WriteBytes(dir.path() / dir_path / "A.TXT", source);
    RunResult pak = ::Run(ToolChild(ALIASPAK_EXE, dir, {dir_name + "/A.TXT"}));
    EXPECT_EQ(pak.exit_code, 0);
    RunResult lst = ::Run(ToolChild(ALIASLST_EXE, dir, {dir_name + "/TEVO_USD.DAT"}));
    EXPECT_EQ(lst.exit_code, 0);
    const std::string table = dir_name + "/TEVO_USD.DAT";
    if (std::string(value) == "UTF-8") {
      EXPECT_EQ(
          Show(pak.out),
          Show("羽田空港第1・\uFFFDを発着駅エイリアスとして登録\r\n"
               "別名/TEVO_USD.DAT を出力しました。\r\n発着駅エイリアスの個数は 1 個でした。\r\n"));
      EXPECT_EQ(Show(lst.out), Show("         \t              \t  0\t    1\r\n"
                                    "東京都千\uFFFD\t羽田空港第1・\uFFFD\t  1\t    1\r\n"));
    } else {
      EXPECT_EQ(Show(pak.out), Show(Station(name.substr(0, 14)) + Summary(table, 1)));
      EXPECT_EQ(Show(lst.out),
                Show(Listed("", "", 0, 1) + Listed(code.substr(0, 9), name.substr(0, 14), 1, 1)));
    }
  }
}

// routelst in UTF-8: a code, a name or a kind whose bytes a UTF-8 source cannot give
// back (an NEC duplicate, a byte that is no character) is a finding kept as a comment,
// and the comment shows a byte that is no character as <XX>; routepak reads the source
// back as UTF-8 and writes the pair's good entry and every value again.
TEST(OutputEncodingTest, RoutelstInUtf8KeepsOnlyWhatComesBack) {
  const std::string ibm = "\xED\x40";  // 纊 in its NEC-selected row; from UTF-8 it is FA 5C
  const std::string listing = Entry("A1", Sjis("東京"), 3, 1) + Entry("A2", ibm, 1, 2) +
                              Entry(ibm, "X", 1, 2) + Entry("A4", "\x80Y", 1, 2) +
                              Entry("A5", "Z", 0x50, 2);  // kind byte 0x80
  const std::string data = Values({12, 34});
  ScopedEnvironment environment("TEVO_ENCODING", std::string("UTF-8"));
  TempDir dir;
  WriteBytes(dir.path() / "TEVO_USD.RT", listing);
  WriteBytes(dir.path() / "TEVO_URT.DAT", data);
  RunResult lst = ::Run(ToolChild(ROUTELST_EXE, dir, {"TEVO_USD.RT"}));
  EXPECT_EQ(lst.exit_code, 2);
  const std::string kept = "ソースにはコメント行として残しました。\r\n";
  const std::string back = "では同じバイトに戻らない文字があります。";
  EXPECT_EQ(Show(lst.err),
            Show(Utf8(RoutelstBanner()) + "[エラー] TEVO_USD.RT: line No.    2: 経路名に UTF-8 " +
                 back + kept + "[エラー] TEVO_USD.RT: line No.    3: 経路コードに UTF-8 " + back +
                 kept + "[エラー] TEVO_USD.RT: line No.    4: 経路名に UTF-8 " + back + kept +
                 "[エラー] TEVO_USD.RT: line No.    5: 種別 80 は UTF-8 "
                 "のソースに書けません。種別の文字（種別 + 0x30）が UTF-8 "
                 "では同じバイトに戻りません。" +
                 kept));
  // The comment keeps the listing line: CR LF left out, 0x80 as <80>.
  auto comment = [](int line, const std::string& shown) {
    return "; [エラー] line No." + Right(line, 5) + ": " + shown.substr(0, shown.size() - 2) +
           kCRLF;
  };
  EXPECT_EQ(
      Show(lst.out),
      Show("; routelst が経路一覧と TEVO_URT.DAT から書き出した経路ソースです。\r\n"
           "# A1 東京 3\r\n12\r\n" +
           comment(2, Utf8(Entry("A2", ibm, 1, 2))) + comment(3, Utf8(Entry(ibm, "X", 1, 2))) +
           comment(4, "A4         <80>" + Entry("A4", "\x80Y", 1, 2).substr(12)) +
           comment(5, Entry("A5", "Z", 0x50, 2)) + "34\r\n"));
  std::filesystem::remove(dir.path() / "TEVO_USD.RT");
  std::filesystem::remove(dir.path() / "TEVO_URT.DAT");
  WriteBytes(dir.path() / "SRC.TXT", lst.out);
  RunResult pak = ::Run(ToolChild(ROUTEPAK_EXE, dir, {"SRC.TXT"}));
  EXPECT_EQ(pak.exit_code, 0) << Show(pak.err);
  EXPECT_TRUE(SameFiles({{"SRC.TXT", lst.out},
                         {"TEVO_USD.RT", Entry("A1", Sjis("東京"), 3, 1)},
                         {"TEVO_URT.DAT", data}},
                        Snapshot(dir.path())));
}

#ifndef _WIN32
// In a UTF-8 locale without the setting, routelst's source into a file or a pipe is
// UTF-8 as under TEVO_ENCODING=UTF-8, with the same findings for what would not come
// back.
TEST(OutputEncodingTest, RoutelstInAUtf8LocaleWritesAsUnderTheSetting) {
  const std::string ibm = "\xED\x40";  // 纊 in its NEC-selected row
  const Files files = {{"TEVO_USD.RT", Entry("A1", Sjis("東京"), 3, 1) + Entry("A2", ibm, 1, 2)},
                       {"TEVO_URT.DAT", Values({12, 34})}};
  const Case c{"routelst", ROUTELST_EXE, files, {"TEVO_USD.RT"}, ""};
  Outcome set = RunWith(c, std::string("UTF-8"));
  EXPECT_EQ(set.run.exit_code, 2);
  ScopedEnvironment locale("LC_ALL", std::string("C.UTF-8"));
  Outcome by_locale = RunWith(c, std::nullopt);
  EXPECT_EQ(Show(by_locale.run.out), Show(set.run.out));
  EXPECT_EQ(Show(by_locale.run.err), Show(set.run.err));
  EXPECT_EQ(by_locale.run.exit_code, 2);
}
#endif

}  // namespace
