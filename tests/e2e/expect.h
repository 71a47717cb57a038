// What the tools write, built from their rules, for the end-to-end tests: banners,
// announcements and warnings, route listing lines and values, summary lines, 28-byte
// table records and alias listing lines, the run-time error report.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/call_site.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/test_locale.h"
#include "support/tool_run.h"

namespace expect {

using Files = std::map<std::string, std::string>;

inline const std::string kCRLF = "\r\n";

inline std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// `text` filled with blanks or cut, byte-wise, to exactly `width` bytes.
inline std::string Field(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A number right-aligned in `width` bytes, never cut.
inline std::string Right(long long value, std::size_t width) {
  std::string digits = std::to_string(value);
  return Blanks(digits.size() < width ? width - digits.size() : 0) + digits;
}

inline std::string RouteBanner() {
  return Sjis("ROUTEPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n") +
         "Version 1.0  (C) tevo-udtools\r\n";
}
inline std::string PakBanner() {
  return Sjis("ALIASPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n") +
         "Version 1.0  (C) tevo-udtools\r\n";
}
inline std::string LstBanner() {
  return Sjis("ALIASLST - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n") +
         Sjis("Version 1.0α  (C) tevo-udtools\r\n");
}
inline std::string RoutelstBanner() {
  return Sjis("ROUTELST - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n") +
         "Version 1.0  (C) tevo-udtools\r\n";
}
// The banner of a checker, "ROUTECHK" or "ALIASCHK".
inline std::string ChkBanner(const std::string& tool) {
  return tool + Sjis(" - TEVO for MS-DOS ユーザ定義データファイル制作ツール\r\n") +
         "Version 1.0  (C) tevo-udtools\r\n";
}
inline std::string Created(const std::string& path) {
  return path + Sjis(" を新規に作成しました。\r\n");
}
inline std::string Asked(const std::string& path) {
  return path + Sjis(" がすでに存在します。上書きしますか？ [Y/N] ");
}

// Both route outputs announced as new, as on every run in a fresh directory.
inline std::string CreatedBoth(const std::string& dir = "") {
  return Created(dir + "TEVO_USD.RT") + Created(dir + "TEVO_URT.DAT");
}
inline std::string Warning(const std::string& source, long long line) {
  return Sjis("[警告] ") + source + ": line No." + Right(line, 5) +
         Sjis(": 内容を無視しました。\r\n");
}
// A route listing line: code in 11 bytes, name in 16, kind in 4, start index in 6.
inline std::string Entry(const std::string& code, const std::string& name, int kind, int start) {
  return Field(code, 11) + Field(name, 16) + Right(kind, 4) + Right(start, 6) + kCRLF;
}
// Route data values, 16-bit, low byte first.
inline std::string Values(const std::vector<int>& values) {
  std::string bytes;
  for (int v : values) {
    auto bits = static_cast<std::uint16_t>(v);
    bytes += static_cast<char>(bits & 0xFF);
    bytes += static_cast<char>(bits >> 8);
  }
  return bytes;
}
// The run-time error report, e.g. Report("005 at 0002:0006").
inline std::string Report(const std::string& error_and_site) {
  return "Runtime error " + error_and_site + ".\r\n";
}

// The announcement of a written record: the name in 14 bytes, then the text.
inline std::string Station(const std::string& name) {
  return Field(name, 14) + Sjis("を発着駅エイリアスとして登録\r\n");
}
inline std::string Reading(const std::string& name) {
  return Field(name, 14) + Sjis("を経路関係データの読みとして登録\r\n");
}
inline std::string Summary(const std::string& path, long long count) {
  return path + Sjis(" を出力しました。\r\n") + Sjis("発着駅エイリアスの個数は ") +
         std::to_string(count) + Sjis(" 個でした。\r\n");
}

// A 28-byte table record: kind, number (low byte first), name (length byte and 14
// bytes), code (length byte and 9 bytes), blanks behind each text.
inline std::string Record(int kind, int number, const std::string& name, const std::string& code) {
  auto bits = static_cast<std::uint16_t>(number);
  std::string bytes;
  bytes += static_cast<char>(kind);
  bytes += static_cast<char>(bits & 0xFF);
  bytes += static_cast<char>(bits >> 8);
  bytes += static_cast<char>(name.size());
  bytes += Field(name, 14);
  bytes += static_cast<char>(code.size());
  bytes += Field(code, 9);
  return bytes;
}
inline std::string Header(int count) {
  return Record(0, count, "", "");
}

// One listing line: code in 9 bytes, TAB, name in 14, TAB, kind in 3, TAB, number in 5.
inline std::string Listed(const std::string& code, const std::string& name, int kind, int number) {
  return Field(code, 9) + "\t" + Field(name, 14) + "\t" + Right(kind, 3) + "\t" + Right(number, 5) +
         kCRLF;
}

// Source lines, each ended with CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + kCRLF;
  return text;
}

// A run of the tool `exe` in `dir` with these arguments and standard-input bytes; a
// case that needs more (a redirect, a file-size limit, a break) sets it on the result.
inline ChildRun ToolChild(const char* exe, const TempDir& dir, std::vector<std::string> args,
                          std::string input = "") {
  ChildRun child;
  child.exe = exe;
  child.args = std::move(args);
  child.cwd = dir.path();
  child.input = std::move(input);
  return child;
}

inline RunResult Routepak(const TempDir& dir, std::vector<std::string> args, std::string input = "",
                          CallSite where = CallSite::Current()) {
  return Run(ToolChild(ROUTEPAK_EXE, dir, std::move(args), std::move(input)), where);
}

inline RunResult Aliaspak(const TempDir& dir, std::vector<std::string> args, std::string input = "",
                          CallSite where = CallSite::Current()) {
  return Run(ToolChild(ALIASPAK_EXE, dir, std::move(args), std::move(input)), where);
}

inline RunResult Aliaslst(const TempDir& dir, std::vector<std::string> args,
                          CallSite where = CallSite::Current()) {
  return Run(ToolChild(ALIASLST_EXE, dir, std::move(args)), where);
}

inline RunResult Routelst(const TempDir& dir, std::vector<std::string> args,
                          CallSite where = CallSite::Current()) {
  return Run(ToolChild(ROUTELST_EXE, dir, std::move(args)), where);
}

// The whole outcome of a run: both channels, the exit code and every file left.
inline void ExpectOutcome(const RunResult& got, const TempDir& dir, const std::string& err,
                          int code, const Files& files, const std::string& out = "") {
  EXPECT_EQ(Show(got.err), Show(err));
  EXPECT_EQ(Show(got.out), Show(out));
  EXPECT_EQ(got.exit_code, code);
  EXPECT_TRUE(SameFiles(files, Snapshot(dir.path())));
}

}  // namespace expect
