// The sameness of the two request modes (fuzz/sameness.h) for every tool with
// TEVO_ENCODING=UTF-8: standard output and the error channel are converted on delivery
// (a kanji split between two 128-byte blocks held back, cut fields), standard output
// meets the writes of the files beside it, and a fault on any request, a file-size
// limit or a limit of standard output ends both modes alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aliaschk/aliaschk.h"
#include "aliaslst/aliaslst.h"
#include "aliaspak/aliaspak.h"
#include "fuzz/sameness.h"
#include "routechk/routechk.h"
#include "routelst/routelst.h"
#include "routepak/routepak.h"
#include "support/sjis.h"

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Route and alias sources of a few dozen lines with long kanji names (cut by the
// alias record's 14 bytes), with lines the compilers warn about and the checkers find.
std::string RouteSource() {
  std::vector<std::string> lines;
  for (int i = 0; i < 24; ++i) {
    lines.push_back(Sjis("# 経路") + std::to_string(i) + Sjis(" 山手線外回り東京方面 ") +
                    std::to_string(i % 10));
    lines.push_back(std::to_string(100 + i) + " " + std::to_string(200 + i));
    if (i % 5 == 0) lines.push_back(Sjis("ここは読まれない行"));
  }
  return Lines(lines);
}

std::string AliasSource() {
  std::vector<std::string> lines;
  for (int i = 0; i < 24; ++i) {
    if (i == 12) lines.push_back("");
    lines.push_back(std::to_string(1130100 + i) + Sjis(" 羽田空港第1・第2ターミナル") +
                    std::to_string(i) + " 1 " + std::to_string(i + 1));
  }
  lines.push_back(Sjis("東京"));
  return Lines(lines);
}

std::string Compiled(void (*run)(), const std::string& source, const std::string& name) {
  fuzz::Scenario compile{run, {"SRC.TXT"}, {{"SRC.TXT", source}}, "", {}};
  fuzz::ModeOutcome outcome = fuzz::RunInMode(compile, RequestMode::kModel, fuzz::Conditions{});
  EXPECT_EQ(outcome.code, 0);
  return outcome.files[name];
}

TEST(Utf8Sameness, EveryToolEndsAlikeInBothModes) {
  const std::string route = RouteSource();
  const std::string alias = AliasSource();
  const std::string listing = Compiled(RunRoutepak, route, "TEVO_USD.RT");
  const std::string data = Compiled(RunRoutepak, route, "TEVO_URT.DAT");
  const std::string table = Compiled(RunAliaspak, alias, "TEVO_USD.DAT");
  const std::map<std::string, std::string> utf8 = {{"TEVO_ENCODING", "UTF-8"}};
  const std::vector<fuzz::Scenario> scenarios = {
      {RunRoutepak, {"SRC.TXT"}, {{"SRC.TXT", route}}, "", utf8},
      {RunRoutepak,
       {"SRC.TXT"},
       {{"SRC.TXT", route}, {"TEVO_USD.RT", "old"}, {"TEVO_URT.DAT", "old"}},
       "Y\r\nY\r\n",
       utf8},
      {RunAliaspak, {"SRC.TXT"}, {{"SRC.TXT", alias}}, "", utf8},
      {RunAliaslst, {"TEVO_USD.DAT"}, {{"TEVO_USD.DAT", table}}, "", utf8},
      {RunRoutelst,
       {"TEVO_USD.RT"},
       {{"TEVO_USD.RT", listing + "\xFA\x5C"}, {"TEVO_URT.DAT", data + "\x01"}},
       "",
       utf8},
      {RunRoutechk, {"SRC.TXT"}, {{"SRC.TXT", route + Sjis("#A 山手線外回り東京方面")}}, "", utf8},
      {RunAliaschk, {"SRC.TXT"}, {{"SRC.TXT", alias}}, "", utf8},
  };
  for (const fuzz::Scenario& scenario : scenarios) {
    const fuzz::ModeOutcome plain =
        fuzz::RunInMode(scenario, RequestMode::kModel, fuzz::Conditions{});
    // The run writes Japanese in UTF-8 (the banner at least), over many blocks.
    EXPECT_NE(plain.error.find("ユーザ定義データファイル制作ツール"), std::string::npos);
    EXPECT_GT(plain.output.size() + plain.error.size(), 512u);
    fuzz::ExpectSameInBothModes(scenario);
  }
}

}  // namespace
