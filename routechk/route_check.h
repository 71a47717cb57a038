// The route source language as routechk checks it: every line as routepak takes it,
// and the findings of what routepak would cut, drop, wrap or misread. Memory only: the
// lines come from a line source and the findings go to a finding writer (checker/core.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/core.h"
#include "checker/source_check.h"
#include "formats/route_source.h"

// What one run of the check keeps besides the core's state: the first token of the
// line at hand, the two counters routepak keeps, the codes seen, and what tells
// whether a route entry gets values of its own, so that the note saying it does not
// stands at the entry's own line: where the source gives a reader ahead, it looks
// ahead of the line at hand; for a source read once (a pipe) the report is held from
// the entry on until a value or the next entry decides (ReportSink::Defer).
class RouteCheck final : public SourceLanguageCheck {
 public:
  // A check whose codes go to `codes` (emptied now): storage of the caller's, too
  // large for a run's stack.
  explicit RouteCheck(CodeTable& codes) : codes_(codes) { ClearCodes(codes_); }

  void Start(LineSource& source, FindingWriter& findings) override;

  // A comment line is dropped whole; every other line is read. The line is classified
  // here, by the first byte of its first token, once for both calls.
  std::size_t ReadExtent(std::string_view line) override;

  // One line as routepak takes it, as ReadExtent classified it.
  void CheckLine(std::int64_t number, std::string_view line) override;

  void Finish() override;

 private:
  enum class Ahead : std::uint8_t { kValues, kNextEntry, kEnd };

  // What follows the route entry on line line_number_ before any other route entry:
  // values, the next route entry, or the end of the source. The reader ahead only
  // moves forward, so the whole run reads the source once more at most.
  Ahead LookAhead();

  // The note for a route entry that gets no value of its own: its start index is the
  // next entry's, or (the last entry) one past the last value.
  void NoteWithoutValues(const ShortString<kRouteCodeCapacity>& code);

  void WriteNoteWithoutValues(std::int64_t line, const ShortString<kRouteCodeCapacity>& code,
                              bool last);

  // One pass: the line at hand (or the end, `at_end`) decides the held entry's note.
  // The note goes in front of the lines held behind it (where they fit the room).
  void Decide(RouteLineEffect effect, bool at_end = false);

  void CheckUnrecognised();

  void SayCodeAndName(const ShortText& code_token, const RouteEntry& entry);

  void CheckEntry(std::string_view& rest);

  // The start of "値「70000」は 16 ビットに収まらず、4464 として書き込まれます。" and the like.
  void SayWrapped(std::string_view what, const ShortText& token);

  void CheckData(std::string_view& rest);

  // The values of the route at hand not closed by a 0, said on `line` before the next
  // entry (`last` false) or at the end, on the last line.
  void CheckClosed(std::int64_t line, bool last);

  CodeTable& codes_;
  LineSource* source_ = nullptr;
  FindingWriter* out_ = nullptr;
  ShortText token_;  // the first token of the line at hand
  std::string_view rest_;  // the line behind it
  RouteLineClass class_ = RouteLineClass::kUnrecognised;
  std::int64_t line_number_ = 0;
  std::int64_t next_index_ = 1;
  LineSource* ahead_ = nullptr;  // null for a source read once
  ShortText ahead_spill_;  // the reader ahead's line where it lies across its block
  LineFacts ahead_facts_;
  std::int64_t ahead_number_ = 0;  // lines the reader ahead has read
  // The route at hand, for the finding on its values not closed by a 0: its entry's
  // line and code, its values so far and whether the last of them is a 0.
  bool seen_entry_ = false;
  bool before_first_said_ = false;  // data lines before the first entry, said once
  std::int64_t entry_line_ = 0;
  ShortString<kRouteCodeCapacity> entry_code_;
  std::int64_t route_values_ = 0;
  bool closed_ = false;
  bool one_pass_ = false;  // the source is read once: no reader ahead
  bool waiting_ = false;   // an entry's note waits for the lines behind it
  std::int64_t waiting_line_ = 0;
  ShortString<kRouteCodeCapacity> waiting_code_;
};
