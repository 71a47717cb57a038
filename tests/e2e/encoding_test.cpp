// The encoding setting TEVO_ENCODING and sources in UTF-8: the setting refused where
// it names no encoding, every value taken in any case of letters, an empty one as none;
// a source in UTF-8 (with or without a BOM, CR LF or LF) compiled and checked as the
// same text in Shift-JIS is, apart from one note; a character with no Shift-JIS form;
// the setting Shift_JIS for a Shift-JIS source whose bytes are also UTF-8; a source
// read once through a pipe.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "e2e/expect.h"
#include "e2e/tools.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;

// A value that names no encoding is refused right after the banner, before the
// arguments are looked at: exit code 1, nothing on standard output, no file touched.
TEST(EncodingSettingTest, EveryToolRefusesAValueThatNamesNoEncoding) {
  for (const std::string value : {"UTF_8", "S-JIS", "utf-16", "Shift JIS", " UTF-8", "x"}) {
    ScopedEnvironment setting("TEVO_ENCODING", value);
    for (const Tool& tool : Tools()) {
      SCOPED_TRACE(std::string(tool.name) + " TEVO_ENCODING=" + value);
      TempDir dir;
      WriteBytes(dir.path() / "IN.TXT", "; x\r\n");
      const std::string refusal =
          Sjis("環境変数 TEVO_ENCODING の値「") + value +
          Sjis("」は使えません。UTF-8 か Shift_JIS を指定してください。\r\n");
      ExpectOutcome(RunTool(tool, dir, {"IN.TXT"}), dir, tool.banner + refusal, 1,
                    {{"IN.TXT", "; x\r\n"}});
      ExpectOutcome(RunTool(tool, dir, {}), dir, tool.banner + refusal, 1, {{"IN.TXT", "; x\r\n"}});
    }
  }
}

// Help and the version are answered whatever the setting.
TEST(EncodingSettingTest, HelpIsAnsweredWithABadValue) {
  ScopedEnvironment setting("TEVO_ENCODING", "nonsense");
  for (const Tool& tool : Tools()) {
    TempDir dir;
    ExpectOutcome(RunTool(tool, dir, {"--version"}), dir, "", 0, {}, VersionText(tool.name));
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
      unset = RunTool(tool, dir, {"MISSING.TXT"});
    }
    EXPECT_EQ(unset.exit_code, 1);
    for (const std::string value : {"", "Shift_JIS", "SHIFT_JIS", "shift_jis", "Shift-JIS", "sjis",
                                    "CP932", "windows-31j", "MS932"}) {
      SCOPED_TRACE(std::string(tool.name) + " TEVO_ENCODING=" + value);
      ScopedEnvironment setting("TEVO_ENCODING", value);
      ExpectOutcome(RunTool(tool, dir, {"MISSING.TXT"}), dir, unset.err, 1, {}, unset.out);
    }
  }
}

// UTF-8 in any case of letters is taken: the run is not refused.
TEST(EncodingSettingTest, Utf8IsTakenInAnyCase) {
  for (const std::string value : {"UTF-8", "utf-8", "Utf-8", "UTF8", "utf8"}) {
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

// ---- Sources in UTF-8 --------------------------------------------------------------

const std::string kCompilerNote =
    Sjis(" を UTF-8 のテキストとして読みます。TEVO のファイルには Shift_JIS で書き込みます。") +
    kCRLF;
std::string CheckerNote(const std::string& source) {
  return Sjis("[注意 S008] ") + source +
         Sjis(
             ": line No.    1: UTF-8 のテキストとして読みました。TEVO のファイルには Shift_JIS "
             "に変換して書き込まれます。") +
         kCRLF;
}

// `text` without the first `note` in it, which must be there.
std::string WithoutNote(const std::string& text, const std::string& note) {
  std::size_t at = text.find(note);
  EXPECT_NE(at, std::string::npos) << Utf8(text);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + text.substr(at + note.size());
}

// `utf8` (a literal of this file) with LF or CR LF line ends.
std::string WithLineEnds(const std::string& utf8, bool crlf) {
  std::string text;
  for (char c : utf8) text += c == '\n' && crlf ? std::string(kCRLF) : std::string(1, c);
  return text;
}

struct Pair {
  const char* compiler;
  const char* checker;
  const char* source;
};
const Pair kRoute{ROUTEPAK_EXE, ROUTECHK_EXE, "R.TXT"};
const Pair kAlias{ALIASPAK_EXE, ALIASCHK_EXE, "A.TXT"};

// One tool on `bytes` as the source, in a directory of its own.
struct Outcome {
  RunResult run;
  Files files;  // every file but the source
};
Outcome RunOnSource(const char* exe, const char* source, const std::string& bytes) {
  TempDir dir;
  WriteBytes(dir.path() / source, bytes);
  Outcome outcome{::Run(ToolChild(exe, dir, {source})), Snapshot(dir.path())};
  outcome.files.erase(source);
  return outcome;
}

// The compiler and the checker on `sjis` and on `utf8`, the same text: the same exit
// codes, files and outputs, but for the note on the compiler's error channel and the
// note on the checker's report (with the `notes` the checker gives behind it).
void ExpectReadAlike(const Pair& pair, const std::string& sjis, const std::string& utf8,
                     const std::string& notes = "") {
  Outcome plain = RunOnSource(pair.compiler, pair.source, sjis);
  Outcome twin = RunOnSource(pair.compiler, pair.source, utf8);
  EXPECT_EQ(twin.run.exit_code, plain.run.exit_code);
  EXPECT_TRUE(SameFiles(plain.files, twin.files));
  EXPECT_FALSE(plain.files.empty());
  EXPECT_EQ(Show(twin.run.out), Show(plain.run.out));
  EXPECT_EQ(Show(WithoutNote(twin.run.err, pair.source + kCompilerNote)), Show(plain.run.err));
  // The note stands right behind the banner.
  std::size_t banner_end = plain.run.err.find(kCRLF, plain.run.err.find(kCRLF) + 2) + 2;
  EXPECT_EQ(twin.run.err.find(pair.source + kCompilerNote), banner_end);

  Outcome checked = RunOnSource(pair.checker, pair.source, sjis);
  Outcome checked_twin = RunOnSource(pair.checker, pair.source, utf8);
  EXPECT_EQ(checked_twin.run.exit_code, checked.run.exit_code);
  EXPECT_EQ(Show(checked_twin.run.err), Show(checked.run.err));
  EXPECT_EQ(Show(WithoutNote(checked_twin.run.out, CheckerNote(pair.source) + notes)),
            Show(checked.run.out));
  EXPECT_TRUE(checked_twin.files.empty());
}

// The checker's note on a character read as the code it looks like.
std::string LookAlikeNote(const std::string& source, int line, const std::string& point,
                          const std::string& code) {
  std::string hex;
  for (unsigned char byte : code) {
    hex += "0123456789ABCDEF"[byte >> 4];
    hex += "0123456789ABCDEF"[byte & 15];
  }
  return Sjis("[注意 S010] ") + source + ": line No." + Right(line, 5) + Sjis(": 文字 U+") + point +
         Sjis(" は Shift_JIS にないので、同じ文字の 0x") + hex + Sjis("「") + code +
         Sjis("」として読みます。") + kCRLF;
}

// The nine characters other systems type for a Shift-JIS code compile from UTF-8 to
// that code, as the same source in Shift-JIS does (ExpectReadAlike); the listers give
// the codes back, and the checker notes the first of them on each line, right behind its
// note on the UTF-8 source, naming the character and the code.
TEST(Utf8SourceTest, LookAlikesCompileToTheirCodes) {
  const std::string wave = "\x81\x60", bar = "\x81\x61", minus = "\x81\x7C", cent = "\x81\x91",
                    pound = "\x81\x92", lnot = "\x81\xCA", dash = "\x81\x5C";
  const std::string route_utf8 =
      WithLineEnds("# A1 東京〜大阪 1\n12\n0\n# A2 ¢£¬—‖− 2\n34\n0\n# A3 ¥‾ 3\n56\n0\n", true);
  const std::string route_sjis = Lines({Sjis("# A1 東京") + wave + Sjis("大阪 1"), "12", "0",
                                        "# A2 " + cent + pound + lnot + dash + bar + minus + " 2",
                                        "34", "0", "# A3 \x5C\x7E 3", "56", "0"});
  const std::string notes = LookAlikeNote("R.TXT", 1, "301C", wave) +
                            LookAlikeNote("R.TXT", 4, "00A2", cent) +
                            LookAlikeNote("R.TXT", 7, "00A5", "\x5C");
  ExpectReadAlike(kRoute, route_sjis, route_utf8, notes);
  Outcome compiled = RunOnSource(ROUTEPAK_EXE, "R.TXT", route_utf8);
  const std::string listing = Entry("A1", Sjis("東京") + wave + Sjis("大阪"), 1, 1) +
                              Entry("A2", cent + pound + lnot + dash + bar + minus, 2, 3) +
                              Entry("A3", "\x5C\x7E", 3, 5);
  const std::string values = Values({12, 0, 34, 0, 56, 0});
  EXPECT_TRUE(SameFiles({{"TEVO_USD.RT", listing}, {"TEVO_URT.DAT", values}}, compiled.files));
  // Listed back: routelst writes the codes themselves.
  TempDir dir;
  WriteBytes(dir.path() / "TEVO_USD.RT", listing);
  WriteBytes(dir.path() / "TEVO_URT.DAT", values);
  RunResult listed = ::Run(ToolChild(ROUTELST_EXE, dir, {"TEVO_USD.RT"}));
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_NE(listed.out.find(Sjis("# A1 東京") + wave + Sjis("大阪 1\r\n12\r\n")), std::string::npos)
      << Show(listed.out);
  EXPECT_NE(listed.out.find("# A3 \x5C\x7E 3\r\n56\r\n"), std::string::npos) << Show(listed.out);

  // The alias tools: the table holds the codes, aliaslst lists them, aliaschk notes them.
  const std::string alias_utf8 = WithLineEnds("1130101 東京〜 1 1\n¥1 ¬‾ 2 2\n", true);
  const std::string alias_sjis = Lines({Sjis("1130101 東京") + wave + " 1 1",
                                        "\x5C"
                                        "1 " +
                                            lnot + "\x7E 2 2"});
  ExpectReadAlike(
      kAlias, alias_sjis, alias_utf8,
      LookAlikeNote("A.TXT", 1, "301C", wave) + LookAlikeNote("A.TXT", 2, "00A5", "\x5C"));
  Outcome table = RunOnSource(ALIASPAK_EXE, "A.TXT", alias_utf8);
  TempDir table_dir;
  WriteBytes(table_dir.path() / "TEVO_USD.DAT", table.files["TEVO_USD.DAT"]);
  RunResult aliases = ::Run(ToolChild(ALIASLST_EXE, table_dir, {"TEVO_USD.DAT"}));
  EXPECT_EQ(Show(aliases.out),
            Show(Listed("", "", 0, 2) + Listed("1130101", Sjis("東京") + wave, 1, 1) +
                 Listed("\x5C"
                        "1",
                        lnot + "\x7E", 2, 2)));
}

#ifndef _WIN32
// A character still without a Shift-JIS form is named by its code point, and shown
// itself where the output is UTF-8 (never in the C locale, whose bytes stay); where a
// usual stand-in is known, the advice names it.
TEST(Utf8SourceTest, ACharacterWithoutAFormIsShownWhereTheOutputCanCarryIt) {
  struct Case {
    std::string character;
    std::string point;
    std::string advice;  // UTF-8
  };
  const Case cases[] = {
      {"😀", "1F600", "Shift_JIS にある文字に置き換えてください。"},
      {"·", "00B7", "Shift_JIS にある文字（たとえば「・」0x8145）に置き換えてください。"},
      {"\u00A0", "00A0", "Shift_JIS にある文字（たとえば「 」0x20）に置き換えてください。"},
      {"–", "2013", "Shift_JIS にある文字（たとえば「‐」0x815D）に置き換えてください。"},
  };
  for (const Case& c : cases) {
    const std::string source = WithLineEnds("# A1 東京 1\n# A2 x" + c.character + " 2\n", true);
    for (const char* locale : {"C", "C.UTF-8"}) {
      SCOPED_TRACE(std::string(locale) + " U+" + c.point);
      ScopedEnvironment environment("LC_ALL", std::string(locale));
      const bool utf8 = std::string(locale) != "C";
      const std::string named =
          "文字" + (utf8 ? "「" + c.character + "」" : std::string()) + " U+" + c.point;
      Outcome compiled = RunOnSource(ROUTEPAK_EXE, "R.TXT", source);
      EXPECT_EQ(compiled.run.exit_code, 120);
      const std::string error = "[エラー] R.TXT: line No.    2: " + named +
                                " は Shift_JIS にありません。何も書き込まずに終了します。" +
                                c.advice + "\r\n";
      const std::string err = utf8 ? compiled.run.err : Utf8(compiled.run.err);
      ASSERT_GE(err.size(), error.size());
      EXPECT_EQ(Show(err.substr(err.size() - error.size())), Show(error));
      Outcome checked = RunOnSource(ROUTECHK_EXE, "R.TXT", source);
      const std::string finding = "[警告 S005] R.TXT: line No.    2: " + named +
                                  " は Shift_JIS にありません。routepak はこのソースから何も書き込"
                                  "まずに終了します。" +
                                  c.advice + "\r\n";
      const std::string out = utf8 ? checked.run.out : Utf8(checked.run.out);
      EXPECT_NE(out.find(finding), std::string::npos) << out;
    }
  }
}
#endif

// Sources in UTF-8 literals, with the findings and outcomes of their kind: comments with
// an ideographic blank, entries, values, names cut inside a character, half-width
// katakana, full-width digits, a long line, text behind a 0x1A.
TEST(Utf8Source, CompiledAndCheckedAsTheSameTextInShiftJis) {
  const std::string long_line = "7" + std::string(250, ' ') + "東京 8\n";
  const struct {
    const Pair& pair;
    std::string text;
  } cases[] = {
      {kRoute, "; 山手線　外回り\n# JY1 山手線外回り 1\n12 34\n5\n0\n# JC 中央線快速 2\n7 $1F\n"},
      {kRoute, "# A1 羽田空港第1・第2ターミナル 3\nx 1\n# B2 品川\n１２\n70000\n# C3 ﾄｳｷｮｳ 1\n"},
      {kRoute, "# L1 長い行 1\n" + long_line + "5\n\x1A東京\n"},
      {kAlias,
       "1130101 東京 1 2\n1130102 品川\n1130103 羽田空港第1・第2ターミナル 1 3\n\n"
       "2000 山手線 0 5\nﾄｳｷｮｳ ﾄｳｷｮｳ 1 1 余り\n"},
      {kAlias, "A1 東京　駅 300 70000\n; コメント\nA2 ＡＢＣ\x1A後ろ\n"},
  };
  for (const auto& c : cases) {
    for (bool crlf : {true, false}) {
      for (bool bom : {false, true}) {
        SCOPED_TRACE(c.text + (crlf ? " CR LF" : " LF") + (bom ? " BOM" : ""));
        const std::string utf8 = WithLineEnds(c.text, crlf);
        ExpectReadAlike(c.pair, Sjis(utf8), (bom ? "\xEF\xBB\xBF" : "") + utf8);
      }
    }
  }
}

// A character with no Shift-JIS form: the compiler stops before it asks, creates or
// empties anything (outputs already there stay as they were), with exit code 120 and a
// message naming the line and the character; the checker finds it on its line.
TEST(Utf8Source, ACharacterWithNoShiftJisFormStopsTheCompiler) {
  const struct {
    const Pair& pair;
    std::string bytes;
    std::string message;  // behind "[エラー] <source>: line No.    2: "
    std::string code;     // the finding's code
    std::string finding;  // behind "[警告 <code>] <source>: line No.    2: "
    Files old;
  } cases[] = {
      {kRoute,
       "# A1 東京 1\r\n# A2 𠮷野家 1\r\n5\r\n",
       "文字 U+20BB7 は Shift_JIS にありません。何も書き込まずに終了します。Shift_JIS "
       "にある文字に置き換えてください。",
       "S005",
       "文字 U+20BB7 は Shift_JIS にありません。routepak "
       "はこのソースから何も書き込まずに終了します。Shift_JIS にある文字に置き換えてください。",
       {{"TEVO_USD.RT", "old listing"}, {"TEVO_URT.DAT", "old data"}}},
      {kAlias,
       "1 東京\n2 \xF0\x9F\x98\x80\n",
       "文字 U+1F600 は Shift_JIS にありません。何も書き込まずに終了します。Shift_JIS "
       "にある文字に置き換えてください。",
       "S005",
       "文字 U+1F600 は Shift_JIS にありません。aliaspak "
       "はこのソースから何も書き込まずに終了します。Shift_JIS にある文字に置き換えてください。",
       {{"TEVO_USD.DAT", "old table"}}},
      {kRoute,
       "\xEF\xBB\xBF; x\n\x93\x8C\n",
       "UTF-8 として読めないバイト 0x93 があります。何も書き込まずに終了します。ファイルを UTF-8 "
       "で保存し直してください。",
       "S006",
       "UTF-8 として読めないバイト 0x93 があります。routepak "
       "はこのソースから何も書き込まずに終了します。ファイルを UTF-8 で保存し直してください。",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.bytes));
    for (const Files& before : {Files{}, c.old}) {
      TempDir dir;
      WriteBytes(dir.path() / c.pair.source, c.bytes);
      Files files = before;
      for (const auto& [name, bytes] : before) WriteBytes(dir.path() / name, bytes);
      files[c.pair.source] = c.bytes;
      const std::string banner =
          std::string(c.pair.compiler) == ROUTEPAK_EXE ? RouteBanner() : PakBanner();
      ExpectOutcome(::Run(ToolChild(c.pair.compiler, dir, {c.pair.source}, "Y\r\nY\r\n")), dir,
                    banner + c.pair.source + kCompilerNote + Sjis("[エラー] ") + c.pair.source +
                        ": line No.    2: " + Sjis(c.message) + kCRLF,
                    120, files);
    }
    TempDir dir;
    WriteBytes(dir.path() / c.pair.source, c.bytes);
    RunResult checked = ::Run(ToolChild(c.pair.checker, dir, {c.pair.source}));
    EXPECT_EQ(checked.exit_code, 2);
    EXPECT_NE(checked.out.find(Sjis("[警告 ") + c.code + "] " + c.pair.source +
                               ": line No.    2: " + Sjis(c.finding) + kCRLF),
              std::string::npos)
        << Utf8(checked.out);
    EXPECT_NE(checked.out.find(CheckerNote(c.pair.source)), std::string::npos) << Utf8(checked.out);
  }
}

// 「東京」 in UTF-8 (E6 9D B1 E4 BA AC) is also the Shift-JIS text 「譚ｱ莠ｬ」: read as
// UTF-8 unless TEVO_ENCODING=Shift_JIS says the file is Shift-JIS.
TEST(Utf8Source, TheSettingShiftJisReadsAShiftJisFileThatLooksLikeUtf8) {
  const std::string bytes = "# A1 \xE6\x9D\xB1\xE4\xBA\xAC 1\r\n5\r\n0\r\n";
  {
    TempDir dir;
    WriteBytes(dir.path() / "R.TXT", bytes);
    ExpectOutcome(Routepak(dir, {"R.TXT"}), dir,
                  RouteBanner() + "R.TXT" + kCompilerNote + CreatedBoth(), 0,
                  {{"R.TXT", bytes},
                   {"TEVO_USD.RT", Entry("A1", Sjis("東京"), 1, 1)},
                   {"TEVO_URT.DAT", Values({5, 0})}});
  }
  ScopedEnvironment setting("TEVO_ENCODING", "Shift_JIS");
  TempDir dir;
  WriteBytes(dir.path() / "R.TXT", bytes);
  ExpectOutcome(Routepak(dir, {"R.TXT"}), dir, RouteBanner() + CreatedBoth(), 0,
                {{"R.TXT", bytes},
                 {"TEVO_USD.RT", Entry("A1", "\xE6\x9D\xB1\xE4\xBA\xAC", 1, 1)},
                 {"TEVO_URT.DAT", Values({5, 0})}});
  RunResult checked = ::Run(ToolChild(ROUTECHK_EXE, dir, {"R.TXT"}));
  EXPECT_EQ(checked.exit_code, 0);
  EXPECT_EQ(checked.out.find(Sjis("UTF-8")), std::string::npos) << Utf8(checked.out);
}

// A file that mixes encodings: a UTF-8 line in a file read as Shift-JIS is named (not
// in a comment, which routepak drops, and not under TEVO_ENCODING=Shift_JIS, the
// user's word), and a line that breaks UTF-8 in a file read as UTF-8 gets the note
// that it is in another encoding, behind the fault.
TEST(Utf8Source, ALineInTheOtherEncodingIsNamed) {
  const std::string utf8_line = "# B2 \xE6\x9D\xB1\xE4\xBA\xAC 1\r\n";  // 東京 in UTF-8
  const std::string mixed =
      Sjis("# A1 東京 1\r\n5\r\n0\r\n") + utf8_line + "; \xE6\x9D\xB1\r\n6\r\n0\r\n";
  const std::string utf8_warning = Sjis(
      "[警告 S011] R.TXT: line No.    4: この行は UTF-8 で書かれているようです。routepak "
      "はこのソースを Shift_JIS として読むので、この行の文字は TEVO "
      "で化けます。ファイル全体を同じ文字コードで保存し直してください。\r\n");
  {
    TempDir dir;
    WriteBytes(dir.path() / "R.TXT", mixed);
    ExpectOutcome(::Run(ToolChild(ROUTECHK_EXE, dir, {"R.TXT"})), dir, ChkBanner("ROUTECHK"), 2,
                  {{"R.TXT", mixed}}, utf8_warning + Sjis("R.TXT: 警告は 1 件でした。\r\n"));
  }
  {
    ScopedEnvironment setting("TEVO_ENCODING", "Shift_JIS");
    TempDir dir;
    WriteBytes(dir.path() / "R.TXT", mixed);
    ExpectOutcome(::Run(ToolChild(ROUTECHK_EXE, dir, {"R.TXT"})), dir, ChkBanner("ROUTECHK"), 0,
                  {{"R.TXT", mixed}}, Sjis("R.TXT: 警告はありませんでした。\r\n"));
  }
  // 品川 in Shift-JIS (95 69 90 EC) in a file with a BOM: 0x95 breaks UTF-8.
  const std::string bom =
      std::string("\xEF\xBB\xBF# A1 東京 1\r\n5\r\n0\r\n") + Sjis("# B2 品川 1\r\n") + "6\r\n0\r\n";
  TempDir dir;
  WriteBytes(dir.path() / "R.TXT", bom);
  RunResult checked = ::Run(ToolChild(ROUTECHK_EXE, dir, {"R.TXT"}));
  EXPECT_EQ(checked.exit_code, 2);
  const std::string fault = Sjis(
      "[警告 S006] R.TXT: line No.    4: UTF-8 として読めないバイト 0x95 があります。routepak "
      "はこのソースから何も書き込まずに終了します。ファイルを UTF-8 で保存し直してください。"
      "\r\n[注意 S012] R.TXT: line No.    4: この行は、UTF-8 として読んだほかの行と違う文字コード"
      "（Shift_JIS など）で書かれているようです。ファイルの中で文字コードが混ざっています。"
      "\r\n");
  EXPECT_NE(checked.out.find(fault), std::string::npos) << Utf8(checked.out);
}

// The 28 common station names whose UTF-8 bytes are valid Shift-JIS as well: the
// checkers read them as UTF-8 (their note, and no finding), as the compilers do.
TEST(Utf8Source, CheckersFindStationNamesValidInBothEncodingsAsUtf8) {
  const char* const stations[] = {"東京", "新宿",   "渋谷",   "上野", "有楽町",   "浜松町",
                                  "田町", "五反田", "恵比寿", "原宿", "高田馬場", "目白",
                                  "巣鴨", "駒込",   "田端",   "鶯谷", "御徒町",   "神田",
                                  "大宮", "赤羽",   "吉祥寺", "荻窪", "三鷹",     "錦糸町",
                                  "両国", "松戸",   "取手",   "大船"};
  for (const char* name : stations) {
    SCOPED_TRACE(name);
    const std::string route = std::string("# A1 ") + name + " 1\r\n5\r\n0\r\n";
    const std::string alias = std::string("A1 ") + name + " 1 1\r\n";
    // The UTF-8 bytes are a Shift-JIS text as well: none of them decodes to U+FFFD.
    EXPECT_EQ(Utf8(route).find("\xEF\xBF\xBD"), std::string::npos);
    for (const auto& [exe, source, bytes] :
         {std::tuple{ROUTECHK_EXE, "R.TXT", route}, std::tuple{ALIASCHK_EXE, "A.TXT", alias}}) {
      TempDir dir;
      WriteBytes(dir.path() / source, bytes);
      RunResult got = ::Run(ToolChild(exe, dir, {source}));
      EXPECT_EQ(got.exit_code, 0);
      EXPECT_EQ(got.out.substr(0, CheckerNote(source).size()), CheckerNote(source))
          << Utf8(got.out);
    }
  }
}

#ifndef _WIN32
// A source that can be read only once (a pipe): a BOM decides, and the checker reads
// it in one pass, its report the one of the same file, notes in line order.
TEST(Utf8Source, ACheckerReadsAPipeOnceAndReportsAsForTheFile) {
  const std::string utf8 =
      "\xEF\xBB\xBF# A1 東京 1\r\nx\r\n; 山手線　外回り\r\nyy\r\n# B2 品川 1\r\n5\r\n# C3 𠮷 1\r\n";
  const std::string sjis_body =
      Sjis("# A1 東京 1\r\nx\r\n; 山手線　外回り\r\nyy\r\n# B2 品川 1\r\n5\r\n");
  // Shorter than the first block, a pipe without a mark is judged whole as a file is.
  const std::string unmarked = utf8.substr(3);
  // With TEVO_ENCODING=Shift_JIS nothing is judged, but a pipe is still read once.
  for (const auto& [bytes, setting] :
       {std::pair<std::string, std::optional<std::string>>{utf8, std::nullopt},
        {unmarked, std::nullopt},
        {unmarked, "Shift_JIS"},
        {sjis_body, std::nullopt},
        {sjis_body, "Shift_JIS"}}) {
    SCOPED_TRACE(Show(bytes) + (setting ? " TEVO_ENCODING=" + *setting : ""));
    ScopedEnvironment environment("TEVO_ENCODING", setting);
    TempDir dir;
    WriteBytes(dir.path() / "R.TXT", bytes);
    RunResult file = ::Run(ToolChild(ROUTECHK_EXE, dir, {"R.TXT"}));
    RunResult pipe = ::Run(ToolChild(ROUTECHK_EXE, dir, {"/dev/stdin"}, bytes));
    EXPECT_EQ(pipe.exit_code, file.exit_code);
    std::string expected = file.out;
    for (std::size_t at = expected.find("R.TXT"); at != std::string::npos;
         at = expected.find("R.TXT", at)) {
      expected.replace(at, 5, "/dev/stdin");
    }
    EXPECT_EQ(Utf8(pipe.out), Utf8(expected));
    // The note on the entry without values stands before the findings of the lines
    // behind it; the entry with a value behind it has none.
    EXPECT_NE(file.out.find(Sjis("経路コード「A1」には値がありません")), std::string::npos)
        << Utf8(file.out);
    EXPECT_EQ(file.out.find(Sjis("経路コード「B2」には値がありません")), std::string::npos)
        << Utf8(file.out);
  }
}

// A pipe longer than the first block is judged by its first 65,536 bytes, and a line
// behind them that breaks the judgement draws S013 (a file of the same bytes, judged
// whole, draws none); every byte is read once, so the lines and their numbers are the
// file's. aliaschk reads a pipe as routechk does.
TEST(Utf8Source, ACheckerJudgesAPipeByItsFirstBlock) {
  std::string comments;  // 512 comment lines of 128 bytes: 65,536 bytes of ASCII
  for (int i = 0; i < 512; ++i) comments += ";" + std::string(125, 'x') + "\r\n";
  ASSERT_EQ(comments.size(), 65536u);
  const std::string tokyo = "# A1 東京 1\r\n5\r\n0\r\n";  // UTF-8
  const std::string block_note = Sjis("[注意 S013] /dev/stdin: line No.  ");
  const std::string advice = Sjis("ソースをファイルとして渡すと、ファイル全体で判断します。\r\n");
  struct Case {
    std::string name;
    std::string bytes;
    std::string findings;  // the report's lines behind the banner
  };
  const Case cases[] = {
      {"UTF-8 behind a block of ASCII", comments + tokyo,
       Sjis("[警告 S011] /dev/stdin: line No.  513: この行は UTF-8 で書かれているようです。"
            "routepak はこのソースを Shift_JIS として読むので、この行の文字は TEVO "
            "で化けます。ファイル全体を同じ文字コードで保存し直してください。\r\n") +
           block_note +
           Sjis("513: パイプから読むソースは最初の 65,536 バイトで Shift_JIS と判断しましたが、"
                "この行は UTF-8 で書かれています。") +
           advice + Sjis("/dev/stdin: 警告は 1 件でした。\r\n")},
      {"Shift-JIS behind a block of UTF-8",
       tokyo + comments + Sjis("# B2 品川 1\r\n") + "6\r\n0\r\n",
       Sjis("[注意 S008] /dev/stdin: line No.    1: UTF-8 のテキストとして読みました。TEVO "
            "のファイルには Shift_JIS に変換して書き込まれます。\r\n"
            "[警告 S006] /dev/stdin: line No.  516: UTF-8 として読めないバイト 0x95 があります。"
            "routepak はこのソースから何も書き込まずに終了します。ファイルを UTF-8 "
            "で保存し直してください。\r\n"
            "[注意 S012] /dev/stdin: line No.  516: この行は、UTF-8 として読んだほかの行と違う"
            "文字コード（Shift_JIS など）で書かれているようです。ファイルの中で文字コードが"
            "混ざっています。\r\n") +
           block_note +
           Sjis("516: パイプから読むソースは最初の 65,536 バイトで UTF-8 と判断しましたが、"
                "この行は UTF-8 ではありません。") +
           advice + Sjis("/dev/stdin: 警告は 1 件でした。\r\n")},
  };
  // Shorter than the block, a Shift-JIS pipe with a UTF-8 line is judged whole: S011 as
  // for its file, and no word of a block.
  const std::string mixed =
      Sjis("# A1 東京 1\r\n5\r\n0\r\n") + "# B2 \xE6\x9D\xB1 1\r\n6\r\n0\r\n";
  {
    TempDir dir;
    ExpectOutcome(::Run(ToolChild(ROUTECHK_EXE, dir, {"/dev/stdin"}, mixed)), dir,
                  ChkBanner("ROUTECHK"), 2, {},
                  Sjis("[警告 S011] /dev/stdin: line No.    4: この行は UTF-8 で書かれているよう"
                       "です。routepak はこのソースを Shift_JIS として読むので、この行の文字は "
                       "TEVO で化けます。ファイル全体を同じ文字コードで保存し直してください。\r\n"
                       "/dev/stdin: 警告は 1 件でした。\r\n"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ExpectOutcome(::Run(ToolChild(ROUTECHK_EXE, dir, {"/dev/stdin"}, c.bytes)), dir,
                  ChkBanner("ROUTECHK"), 2, {}, c.findings);
    WriteBytes(dir.path() / "R.TXT", c.bytes);
    RunResult file = ::Run(ToolChild(ROUTECHK_EXE, dir, {"R.TXT"}));
    EXPECT_EQ(file.out.find("S013"), std::string::npos) << Utf8(file.out);
    // The user's word that the source is Shift-JIS: nothing is judged.
    ScopedEnvironment setting("TEVO_ENCODING", "Shift_JIS");
    RunResult declared = ::Run(ToolChild(ROUTECHK_EXE, dir, {"/dev/stdin"}, c.bytes));
    EXPECT_EQ(declared.out.find("S01"), std::string::npos) << Utf8(declared.out);
  }
  // aliaschk: a pipe without a mark, shorter than the block, read as UTF-8 as its file
  // is; longer, UTF-8 behind a block of comment lines is told.
  const std::string alias = "A1 東京 1 1\r\n";
  TempDir dir;
  WriteBytes(dir.path() / "A.TXT", alias);
  RunResult file = ::Run(ToolChild(ALIASCHK_EXE, dir, {"A.TXT"}));
  RunResult pipe = ::Run(ToolChild(ALIASCHK_EXE, dir, {"/dev/stdin"}, alias));
  EXPECT_EQ(file.exit_code, 0);
  EXPECT_EQ(pipe.exit_code, 0);
  ASSERT_EQ(file.out.substr(0, CheckerNote("A.TXT").size()), CheckerNote("A.TXT"));
  EXPECT_EQ(pipe.out.substr(0, CheckerNote("/dev/stdin").size()), CheckerNote("/dev/stdin"))
      << Utf8(pipe.out);
  RunResult late = ::Run(ToolChild(ALIASCHK_EXE, dir, {"/dev/stdin"}, comments + alias));
  EXPECT_EQ(late.exit_code, 2);
  EXPECT_NE(late.out.find(block_note + Sjis("513: ")), std::string::npos) << Utf8(late.out);
}
#endif

}  // namespace
