// The machine-readable reports, always in UTF-8: JSON (an array with one object per
// finding, each on a line of its own; its schema is docs/findings.schema.json) and
// SARIF 2.1.0 (one run of the tool, its rules the codes it can report, a result per
// finding), as code-scanning services read it. Each finding is written when it comes
// (the order of the findings is the order they were found in); the stream is made to
// deliver UTF-8 before the first byte (DeliverUtf8). Columns count characters from 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "checker/finding.h"
#include "common/io.h"
#include "text/short_string.h"

enum class JsonFormat : std::uint8_t { kJson, kSarif };

class JsonReport final : public ReportSink {
 public:
  // A report on `stream` of the findings in `source` (host bytes, as typed) by the
  // tool `tool` ("routechk"), whose own codes are those of `family` ('R'), every
  // finding checked at `site`. Writes the report's start.
  JsonReport(TextStream& stream, std::string_view source, CheckSite site, JsonFormat format,
             std::string_view tool, char family);

  void Report(const Finding& finding) override;

  // Writes the report's end, checked at `site`, and returns the exit code: 0 without
  // findings, kExitFindings with them.
  int Finish(std::int64_t findings, CheckSite site);

 private:
  void Put(std::string_view ascii);
  void PutNumber(std::int64_t value);
  void PutString(std::string_view shift_jis);
  void PutStringPart(std::string_view shift_jis);
  void PutHostString(std::string_view host);
  void PutUri(std::string_view path);
  void PutMessage(const Finding& finding);
  void PutWritten(std::string_view bytes);
  void PutCodePoint(char32_t point);

  TextStream& stream_;
  PathText source_;
  CheckSite site_;
  JsonFormat format_;
  char family_;
  std::int64_t reported_ = 0;
};
