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
#include "checker/message.h"
#include "common/io.h"
#include "common/texts.h"

// The text report's forms: the Japanese lines above (kText), or the lines editors and
// problem matchers read, "FILE:LINE:COLUMN: warning: MESSAGE [R012]" LF (kGcc), the
// message in the same words, without a closing line.
enum class ReportFormat : std::uint8_t { kText, kGcc };

// What a report's lines hold beside the finding: the words of the face that writes it
// (a checker's report says none of routelst's, and the other way round).
struct TextReportStyle {
  std::string_view after_number = texts::kColon;  // between the number and the message
  std::string_view closing = {};                  // behind the message
  std::string_view error = {};                    // in front of an error ("[エラー] ")
  std::string_view value_label = {};              // before a value's number (": value No.")
  ReportFormat format = ReportFormat::kText;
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

  // Writes the closing line (the count of `findings`, or that none were found; none in
  // the gcc form), checked at `site`, and returns the exit code: 0 without findings,
  // kExitFindings with them.
  int Finish(std::int64_t findings, CheckSite site);

 private:
  // Room for the lines kept, and a bit per kept byte that is host text.
  static constexpr std::size_t kHeldCapacity = 8192;

  // The message's words, put as report text.
  class Words final : public MessageOutput {
   public:
    explicit Words(TextReport& report) : report_(report) {}
    void Put(std::string_view text) override { report_.Out(text); }
    void PutCharacter(char32_t point) override { report_.OutCharacter(point); }

   private:
    TextReport& report_;
  };

  void ReportGcc(const Finding& finding);
  void OutCharacter(char32_t point);
  void Out(std::string_view text, bool host = false);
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
