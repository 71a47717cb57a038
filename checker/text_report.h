// The text report: each finding as one line of Japanese on a text stream, today's
// report of the checkers on standard output ("[警告 R012] <source>: line No.<line, in
// 5>: <message>" CR LF, "[注意 R011] ..." for a note, the finding's code inside the
// brackets; checker/codes.h) and of routelst on the error channel
// ("[エラー] <file>: line No.<line, in 5><message><closing sentence>"). Source text in a
// message is quoted with control bytes and bytes that are no Shift-JIS character shown
// as <XX>; file names are host bytes. Each line is checked at the report's site.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/finding.h"
#include "common/io.h"
#include "common/texts.h"

struct TextReportStyle {
  std::string_view after_number = texts::kColon;  // between the number and the message
  std::string_view closing = {};                  // behind the message
};

class TextReport final : public ReportSink {
 public:
  // A report on `stream` of the findings in `source` (host bytes, as typed), every line
  // checked at `site`.
  TextReport(TextStream& stream, std::string_view source, CheckSite site,
             TextReportStyle style = {});

  void Report(const Finding& finding) override;
  // From Defer on, the lines are kept (up to a fixed room) instead of written, until
  // Release writes them; where they fill the room, they are written then and the lines
  // after them go out as they come. StopDeferring writes the lines after it at once,
  // in front of the kept ones.
  void Defer() override { holding_ = true; }
  void StopDeferring() override { holding_ = false; }
  void Release() override;

  // Writes the closing line (the count of `findings`, or that none were found), checked
  // at `site`, and returns the exit code: 0 without findings, kExitFindings with them.
  int Finish(std::int64_t findings, CheckSite site);

 private:
  // Room for the lines kept, and a bit per kept byte that is host text.
  static constexpr std::size_t kHeldCapacity = 8192;

  void Out(std::string_view text, bool host = false);
  void OutShown(std::string_view text);
  void OutQuoted(std::string_view text);
  void WriteHeld();

  TextStream& stream_;
  PathText source_;
  CheckSite site_;
  TextReportStyle style_;
  bool holding_ = false;
  std::size_t held_ = 0;
  unsigned char held_bytes_[kHeldCapacity] = {};
  std::uint8_t held_host_[kHeldCapacity / 8] = {};
};
