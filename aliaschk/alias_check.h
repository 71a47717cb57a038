// The alias source language as aliaschk checks it: every line as aliaspak takes it,
// and the findings of what aliaspak would do in silence. Memory only: the lines come
// from a line source and the findings go to a finding writer (checker/core.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/core.h"
#include "checker/source_check.h"
#include "formats/alias_record.h"
#include "formats/alias_source.h"

// What one run of the check keeps besides the core's state: the record aliaspak would
// write, the section and the station alias count, and the codes of the section.
class AliasCheck final : public SourceLanguageCheck {
 public:
  // A check whose codes go to `codes` (emptied now): storage of the caller's, too
  // large for a run's stack.
  explicit AliasCheck(CodeTable& codes) : codes_(codes) { ClearCodes(codes_); }

  void Start(LineSource& source, FindingWriter& findings) override;

  // aliaspak reads a line's four tokens and drops the rest unread (the finding for
  // the tokens behind the number says so). The tokens are taken here, once for both calls.
  std::size_t ReadExtent(std::string_view line) override;

  // One line as aliaspak takes it, as ReadExtent took it: four tokens into one record,
  // or a section break.
  void CheckLine(std::int64_t number, std::string_view line) override;

  void Finish() override {}

 private:
  enum class Section : std::uint8_t { kStationAliases, kReadingEntries };

  void CheckBreak(const AliasLineViews& tokens);

  // A kind or number token: no number, or a number that does not fit its field.
  void CheckNumber(FindingCode code, int place, std::string_view what, std::string_view token, const ParsedInteger& parsed,
                   std::int64_t low, std::int64_t high, std::string_view range,
                   std::int64_t stored);

  void CheckRecord(const AliasLineViews& tokens, std::string_view& rest);

  CodeTable& codes_;
  FindingWriter* out_ = nullptr;
  AliasRecord record_;
  // The line at hand as ReadExtent took it: a record or a break, its tokens, and the
  // rest behind the four (a view into the line).
  bool record_line_ = false;
  AliasLineViews tokens_;
  std::string_view rest_;
  Section section_ = Section::kStationAliases;
  std::int64_t station_alias_count_ = 0;
  std::int64_t line_number_ = 0;
};
