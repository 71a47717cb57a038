// The checker core: one run of a source checker over a line source, its findings
// handed to a report sink, and back to the caller with the count. Every line as the
// compiler reads it: first the faults of a UTF-8 source's conversion and the findings
// any source text draws (checker/source_check.h), then those of the checker's
// language, and at the end the finding for bytes behind a 0x1A and the faults behind
// it. Memory only: the command line (checker/driver.h), the page and an editor's
// server are faces that hand it a source and a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/finding.h"
#include "checker/line_source.h"
#include "text/short_string.h"

// What a checker's language adds to the run; one object per run, made fresh by it.
class SourceLanguageCheck {
 public:
  // Before the first line: where the findings go, and the source (a check that looks
  // ahead asks it for a reader ahead, LineSource::OpenAhead).
  virtual void Start(LineSource& source, FindingWriter& findings) = 0;
  // How many bytes of `line` the compiler reads: all of them, or fewer where it drops
  // the rest unread (a comment). The findings of the source text stay within them.
  // CheckLine follows for the same line, unchanged: what the language takes of the line
  // here (its tokens, as views into it) it may keep for CheckLine, so that each line is
  // taken once.
  virtual std::size_t ReadExtent(std::string_view line) = 0;
  // The findings of line `number` (as the compiler reads it) in the language.
  virtual void CheckLine(std::int64_t number, std::string_view line) = 0;
  // After the last line, before the finding for bytes behind a 0x1A.
  virtual void Finish() = 0;

 protected:
  ~SourceLanguageCheck() = default;
};

struct CheckOutcome {
  std::int64_t findings = 0;  // notes are not counted
};

// Checks the whole of `source` in `language`, its findings to `sink`, but for those of
// the codes `ignored` (neither reported nor counted). `compiler` is the name of the
// tool that compiles the source ("routepak"), for the findings that say it.
CheckOutcome CheckSource(LineSource& source, SourceLanguageCheck& language, ReportSink& sink,
                         std::string_view compiler, const FindingCodeSet& ignored = {});
