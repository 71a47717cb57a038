// The one run of a source checker (routechk, aliaschk): the prologue, the judgement of
// the source's encoding (frame/source.h), then the report: every line as the compiler
// reads it, first the faults of a UTF-8 source's conversion and the findings any source
// text draws, then those of the checker's language, and at the end the finding for
// bytes behind a 0x1A, the faults behind it and the closing line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/source_check.h"
#include "common/io.h"
#include "text/short_string.h"
#include "frame/source.h"
#include "frame/tool.h"

// The sites of the driver's checks, in the checker's own unit.
struct CheckerSites {
  std::uint16_t scan_open = 5;
  std::uint16_t scan_read = 6;
  std::uint16_t scan_close = 7;
  std::uint16_t open_source = 8;
  std::uint16_t at_end = 9;
  std::uint16_t read_line = 10;
  std::uint16_t report = 11;
  std::uint16_t end_marker = 12;
  std::uint16_t close_source = 13;
  std::uint16_t closing_line = 14;
};

// What a checker's language adds to the run; one object per run, made fresh by it.
class SourceLanguageCheck {
 public:
  // After the report is started, before the first line: `source` is the file's name,
  // `judgement` how its bytes are taken and whether it can be read a second time.
  virtual void Start(std::string_view source, const SourceJudgement& judgement) = 0;
  // How many bytes of `line` the compiler reads: all of them, or fewer where it drops
  // the rest unread (a comment). The findings of the source text stay within them.
  virtual std::size_t ReadExtent(const ShortText& line) = 0;
  // The findings of line `number` (as ReadTextLine delivered it) in the language.
  virtual void CheckLine(std::int64_t number, const ShortText& line) = 0;
  // After the last line, before the finding for bytes behind a 0x1A.
  virtual void Finish() = 0;

 protected:
  ~SourceLanguageCheck() = default;
};

// The whole run after start-up, from the banner to the exit code (0 nothing found,
// kExitFindings with findings, 1 a refusal); never returns.
// `compiler` is the name of the tool that compiles the source ("routepak").
[[noreturn]] void RunChecker(const ToolDescription& tool, const CheckerSites& sites,
                             std::string_view compiler, SourceLanguageCheck& language);
