// --help, -h and --version as the first argument: the version, or the banner and a
// usage text (in English for a reader of another language), on standard output,
// nothing on standard error, exit code 0, no file touched. Any other
// spelling, or the same name in another place, is a file name as before.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/expect.h"
#include "e2e/tools.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;

TEST(HelpTest, VersionPrintsTheNameVersionCopyrightAndLicence) {
  for (const Tool& tool : Tools()) {
    TempDir dir;
    ExpectOutcome(RunTool(tool, dir, {"--version", "ignored"}), dir, "", 0, {},
                  VersionText(tool.name));
  }
}

// Each usage text says only what holds for its tool: how a source is read, where the
// tool reads one; that TEVO files are Shift_JIS, where the tool writes them.
TEST(HelpTest, EachUsageSaysOnlyWhatHoldsForItsTool) {
  struct Case {
    const char* tool;
    bool reads_source;
    bool writes_tevo_files;
  };
  const std::string source_line = Sjis("ソースは常に Shift_JIS として読みます。");
  const std::string files_line = Sjis("TEVO のファイルは、どの設定でも Shift_JIS で書き込みます。");
  for (const Case& c : {Case{"routepak", true, true}, Case{"aliaspak", true, true},
                        Case{"aliaslst", false, false}, Case{"routelst", false, false},
                        Case{"routechk", true, false}, Case{"aliaschk", true, false}}) {
    for (const Tool& tool : Tools()) {
      if (tool.name != std::string(c.tool)) continue;
      SCOPED_TRACE(c.tool);
      TempDir dir;
      const std::string out = RunTool(tool, dir, {"--help"}).out;
      EXPECT_EQ(out.find(source_line) != std::string::npos, c.reads_source) << Utf8(out);
      EXPECT_EQ(out.find(files_line) != std::string::npos, c.writes_tevo_files) << Utf8(out);
    }
  }
}

TEST(HelpTest, HelpPrintsTheBannerAndTheUsage) {
  std::vector<std::string> asks = {"--help", "-h"};
#ifdef _WIN32
  asks.push_back("/?");
#endif
  for (const Tool& tool : Tools()) {
    for (const std::string& ask : asks) {
      SCOPED_TRACE(std::string(tool.name) + " " + ask);
      TempDir dir;
      RunResult got = RunTool(tool, dir, {ask});
      EXPECT_EQ(Show(got.err), "");
      EXPECT_EQ(got.exit_code, 0);
      EXPECT_TRUE(SameFiles({}, Snapshot(dir.path())));
      const std::string& out = got.out;
      // The banner, an empty line, then the usage, which names the tool's input, its
      // exit codes and its manual page.
      const std::string head = tool.banner + kCRLF + Sjis("使い方：") + tool.name + " ";
      EXPECT_EQ(Show(out.substr(0, head.size())), Show(head));
      EXPECT_NE(out.find(Sjis("終了コード：\r\n  0 ")), std::string::npos) << Show(out);
#ifdef _WIN32
      // No man on Windows: the usage names the documents the .zip holds.
      const std::string tail =
          Sjis("詳しくは、展開したフォルダの doc\\man\\ja\\") + tool.name +
          Sjis(".txt（マニュアル）と\r\ndoc\\README.ja.md をご覧ください。\r\n");
      EXPECT_EQ(out.find("man "), std::string::npos) << Utf8(out);
      EXPECT_NE(out.find(Sjis(" | /? | ")), std::string::npos) << Utf8(out);
#else
      const std::string tail = Sjis("詳しくは「man ") + tool.name + Sjis("」をご覧ください。\r\n");
#endif
      ASSERT_GE(out.size(), tail.size());
      EXPECT_EQ(Show(out.substr(out.size() - tail.size())), Show(tail));
      // Whole lines, each of them fitting a terminal of 80 columns.
      std::size_t start = 0;
      for (std::size_t end = out.find(kCRLF); end != std::string::npos;
           end = out.find(kCRLF, start)) {
        EXPECT_LE(end - start, 79u) << Utf8(out.substr(start, end - start));
        EXPECT_EQ(out.substr(start, end - start).find_first_of("\r\n"), std::string::npos);
        start = end + 2;
      }
      EXPECT_EQ(start, out.size());
    }
  }
}

#ifndef _WIN32
// The language of --help follows the locale of messages as gettext finds it: Japanese
// where that is Japanese, English otherwise (the C locale too). The messages of a run
// (the tools' own fixed texts) stay Japanese either way (the refusal of a missing file here).
TEST(HelpTest, HelpIsInEnglishWhereTheMessagesAreNotJapanese) {
  struct Case {
    std::optional<std::string> lc_all, lc_messages, lang, language;
    bool japanese;
  };
  const std::optional<std::string> unset;
  const std::vector<Case> cases = {
      {unset, unset, unset, unset, false},
      {"C", unset, "ja_JP.UTF-8", unset, false},
      {unset, unset, "ja_JP.UTF-8", unset, true},
      {unset, unset, "ja_JP", unset, true},
      {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", unset, false},
      {unset, "ja_JP.UTF-8", "en_US.UTF-8", unset, true},
      {unset, unset, "C.UTF-8", unset, false},
      {unset, unset, "en_US.UTF-8", "ja", true},
      {unset, unset, "ja_JP.UTF-8", "en_US:ja", false},
      {unset, unset, "C", "ja", false},         // LANGUAGE is passed over in the C locale
      {"", unset, "ja_JP.UTF-8", unset, true},  // an empty variable is none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("LC_ALL=" + c.lc_all.value_or("(unset)") + " LC_MESSAGES=" +
                 c.lc_messages.value_or("(unset)") + " LANG=" + c.lang.value_or("(unset)") +
                 " LANGUAGE=" + c.language.value_or("(unset)"));
    ScopedEnvironment all("LC_ALL", c.lc_all);
    ScopedEnvironment messages("LC_MESSAGES", c.lc_messages);
    ScopedEnvironment lang("LANG", c.lang);
    ScopedEnvironment language("LANGUAGE", c.language);
    ScopedEnvironment ctype("LC_CTYPE", "C");
    for (const Tool& tool : Tools()) {
      SCOPED_TRACE(tool.name);
      TempDir dir;
      RunResult got = RunTool(tool, dir, {"--help"});
      EXPECT_EQ(Show(got.err), "");
      EXPECT_EQ(got.exit_code, 0);
      const std::string name = tool.name;
      if (c.japanese) {
        EXPECT_EQ(got.out.rfind(tool.banner + kCRLF + Sjis("使い方：") + name + " ", 0), 0u)
            << Utf8(got.out);
        continue;
      }
      // The version's first line, an empty line, then the usage in English, which
      // names the exit statuses, the setting and the manual page, in whole lines.
      const std::string head = name + " (tevo-udtools) 1.0.0\r\n\r\nUsage: " + name + " ";
      EXPECT_EQ(Show(got.out.substr(0, head.size())), Show(head));
      EXPECT_NE(got.out.find("\r\nExit status:\r\n  0 "), std::string::npos) << got.out;
      EXPECT_NE(got.out.find("TEVO_ENCODING"), std::string::npos);
      const std::string tail = "See \"man " + name + "\" for more.\r\n";
      ASSERT_GE(got.out.size(), tail.size());
      EXPECT_EQ(got.out.substr(got.out.size() - tail.size()), tail);
      std::size_t start = 0;
      for (std::size_t end = got.out.find(kCRLF); end != std::string::npos;
           end = got.out.find(kCRLF, start)) {
        EXPECT_LE(end - start, 79u) << got.out.substr(start, end - start);
        start = end + 2;
      }
      EXPECT_EQ(start, got.out.size());
      // A refusal is the tool's fixed Japanese text whatever the reader's language.
      if (name == "aliaspak") {
        ExpectOutcome(RunTool(tool, dir, {"NONE.TXT"}), dir,
                      PakBanner() + Sjis("NONE.TXT が見つかりません。\r\n"), 1, {});
      }
    }
  }
}
#endif

// Other spellings are names; a file called "--help" is reached as "./--help"; and only
// the first argument is looked at.
TEST(HelpTest, OtherArgumentsAreNamesAsBefore) {
  TempDir dir;
  const std::string source = Lines({Sjis("# A1 東京 3"), "12"});
  WriteBytes(dir.path() / "--help", source);
  const std::string listing = Entry("A1", Sjis("東京"), 3, 1);
  ExpectOutcome(Routepak(dir, {"./--help"}), dir, RouteBanner() + CreatedBoth("./"), 0,
                {{"--help", source}, {"TEVO_USD.RT", listing}, {"TEVO_URT.DAT", Values({12})}});
  ExpectOutcome(Routepak(dir, {"./--help", "--help"}, "Y\r\nY\r\n"), dir,
                RouteBanner() + Asked("./TEVO_USD.RT") + Asked("./TEVO_URT.DAT"), 0,
                {{"--help", source}, {"TEVO_USD.RT", listing}, {"TEVO_URT.DAT", Values({12})}});

  TempDir other;
  std::vector<std::string> names = {"--HELP", "-help", "--help=1", "-H", "--versions"};
#ifndef _WIN32
  names.push_back("/?");  // a path on this host
#endif
  for (const std::string& name : names) {
    ExpectOutcome(Aliaspak(other, {name}), other,
                  PakBanner() + name + Sjis(" が見つかりません。\r\n"), 1, {});
  }
  const std::string table = Header(0);
  WriteBytes(other.path() / "--version", table);
  ExpectOutcome(Aliaslst(other, {"./--version"}), other, LstBanner(), 0, {{"--version", table}},
                Listed("", "", 0, 0));
}

#ifndef _WIN32
// Help that cannot be delivered is no success.
TEST(HelpTest, HelpIntoAFullDeviceIsARuntimeError) {
  TempDir dir;
  ChildRun child = ToolChild(ROUTEPAK_EXE, dir, {"--help"});
  child.stdout_path = "/dev/full";
  RunResult got = ::Run(child);
  EXPECT_EQ(Show(got.err), "");
  EXPECT_EQ(got.exit_code, 101);
}
#endif

}  // namespace
