// The encoding setting TEVO_ENCODING and sources in UTF-8: the setting refused where
// it names no encoding, every value taken in any case of letters, an empty one as none.
#include <gtest/gtest.h>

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

struct Tool {
  const char* name;
  const char* exe;
  std::string banner;
};

std::vector<Tool> Tools() {
  return {{"routepak", ROUTEPAK_EXE, RouteBanner()},
          {"aliaspak", ALIASPAK_EXE, PakBanner()},
          {"aliaslst", ALIASLST_EXE, LstBanner()},
          {"routelst", ROUTELST_EXE, RoutelstBanner()},
          {"routechk", ROUTECHK_EXE, ChkBanner("ROUTECHK")},
          {"aliaschk", ALIASCHK_EXE, ChkBanner("ALIASCHK")}};
}

RunResult RunIn(const Tool& tool, const TempDir& dir, std::vector<std::string> args) {
  return Run(ToolChild(tool.exe, dir, std::move(args)));
}

// A value that names no encoding is refused right after the banner, before the
// arguments are looked at: exit code 1, nothing on standard output, no file touched.
TEST(EncodingSettingTest, EveryToolRefusesAValueThatNamesNoEncoding) {
  for (const std::string value : {"UTF8", "SJIS", "utf-16", "Shift-JIS", " UTF-8", "x"}) {
    ScopedEnvironment setting("TEVO_ENCODING", value);
    for (const Tool& tool : Tools()) {
      SCOPED_TRACE(std::string(tool.name) + " TEVO_ENCODING=" + value);
      TempDir dir;
      WriteBytes(dir.path() / "IN.TXT", "; x\r\n");
      const std::string refusal =
          Sjis("環境変数 TEVO_ENCODING の値「") + value +
          Sjis("」は使えません。UTF-8 か Shift_JIS を指定してください。\r\n");
      ExpectOutcome(RunIn(tool, dir, {"IN.TXT"}), dir, tool.banner + refusal, 1,
                    {{"IN.TXT", "; x\r\n"}});
      ExpectOutcome(RunIn(tool, dir, {}), dir, tool.banner + refusal, 1, {{"IN.TXT", "; x\r\n"}});
    }
  }
}

// Help and the version are answered whatever the setting.
TEST(EncodingSettingTest, HelpIsAnsweredWithABadValue) {
  ScopedEnvironment setting("TEVO_ENCODING", "nonsense");
  for (const Tool& tool : Tools()) {
    TempDir dir;
    ExpectOutcome(RunIn(tool, dir, {"--version"}), dir, "", 0, {}, tool.banner);
  }
}

// An empty value is no setting; the names are taken in any case of letters. Through
// pipes every run then writes what it writes without the setting (a missing file here,
// so the refusal of each tool; Shift_JIS changes nothing on a pipe).
TEST(EncodingSettingTest, EmptyAndShiftJisValuesBehaveAsUnsetOnPipes) {
  for (const Tool& tool : Tools()) {
    TempDir dir;
    RunResult unset;
    {
      ScopedEnvironment setting("TEVO_ENCODING", std::nullopt);
      unset = RunIn(tool, dir, {"MISSING.TXT"});
    }
    EXPECT_EQ(unset.exit_code, 1);
    for (const std::string value : {"", "Shift_JIS", "SHIFT_JIS", "shift_jis"}) {
      SCOPED_TRACE(std::string(tool.name) + " TEVO_ENCODING=" + value);
      ScopedEnvironment setting("TEVO_ENCODING", value);
      ExpectOutcome(RunIn(tool, dir, {"MISSING.TXT"}), dir, unset.err, 1, {}, unset.out);
    }
  }
}

// UTF-8 in any case of letters is taken: the run is not refused.
TEST(EncodingSettingTest, Utf8IsTakenInAnyCase) {
  for (const std::string value : {"UTF-8", "utf-8", "Utf-8"}) {
    ScopedEnvironment setting("TEVO_ENCODING", value);
    TempDir dir;
    const std::string source = Lines({"# A1 TOKYO 3", "12"});
    WriteBytes(dir.path() / "R.TXT", source);
    RunResult got = ::Run(ToolChild(ROUTEPAK_EXE, dir, {"R.TXT"}));
    EXPECT_EQ(got.exit_code, 0) << value;
    EXPECT_TRUE(SameFiles({{"R.TXT", source},
                           {"TEVO_USD.RT", Entry("A1", "TOKYO", 3, 1)},
                           {"TEVO_URT.DAT", Values({12})}},
                          Snapshot(dir.path())));
  }
}

}  // namespace
