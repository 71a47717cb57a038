#include "checker/text_report.h"

#include "checker/message.h"

#include "common/errors.h"
#include "frame/run.h"
#include "text/bytes.h"
#include "text/numbers.h"
#include "text/routines.h"
#include "text/utf8.h"

TextReport::TextReport(TextStream& stream, std::string_view source, CheckSite site,
                       TextReportStyle style)
    : stream_(stream), source_(source), site_(site), style_(style) {}

// Writes the kept lines, each run of host text or Shift-JIS text as what it is.
void TextReport::WriteHeld() {
  std::size_t from = 0;
  while (from < held_) {
    bool host = (held_host_[from / 8] >> (from % 8) & 1) != 0;
    std::size_t to = from + 1;
    while (to < held_ && ((held_host_[to / 8] >> (to % 8) & 1) != 0) == host) ++to;
    std::string_view piece(reinterpret_cast<const char*>(held_bytes_) + from, to - from);
    if (host) {
      WriteHostText(stream_, piece);
    } else {
      WriteText(stream_, piece);
    }
    from = to;
  }
  held_ = 0;
  CheckIo(site_);
}

// A character shown itself in 「」 where the stream can show any character (never in
// the C locale, whose bytes stay as they were); else nothing.
void TextReport::OutCharacter(char32_t point) {
  if (!ShowsAnyCharacter(stream_)) return;
  unsigned char utf8[4];
  std::size_t size = EncodeUtf8(point, utf8);
  Out(texts::kQuoteOpen);
  Out(std::string_view(reinterpret_cast<const char*>(utf8), size), true);
  Out(texts::kQuoteClose);
}

// A piece of a report line: written, or kept while the report is held.
void TextReport::Out(std::string_view text, bool host) {
  if (holding_ && held_ + text.size() > kHeldCapacity) {
    WriteHeld();
    holding_ = false;
  }
  if (!holding_) {
    if (host) {
      WriteHostText(stream_, text);
    } else {
      WriteText(stream_, text);
    }
    return;
  }
  for (char c : text) {
    std::size_t at = held_++;
    held_bytes_[at] = static_cast<unsigned char>(c);
    auto bit = static_cast<std::uint8_t>(1u << (at % 8));
    held_host_[at / 8] =
        static_cast<std::uint8_t>(host ? held_host_[at / 8] | bit : held_host_[at / 8] & ~bit);
  }
}

void TextReport::Report(const Finding& finding) {
  if (style_.format == ReportFormat::kGcc) {
    ReportGcc(finding);
    return;
  }
  if (finding.severity == Severity::kError) {
    Out(style_.error);
  } else {
    // "[警告 R012] ": the code inside the brackets of the severity (every warning and
    // note of a checker has one).
    Out(finding.severity == Severity::kNote ? texts::kNoteOpen : texts::kWarningOpen);
    Out(FindingCodeName(finding.code).view());
    Out(texts::kCodeClose);
  }
  Out(finding.file.empty() ? source_.view() : finding.file, true);
  Out(finding.unit == FindingUnit::kValue ? style_.value_label : texts::kLineNo);
  Out(FormatInteger(finding.line, 5).view());
  Out(style_.after_number);
  Words words(*this);
  WriteMessage(finding, words);
  Out(style_.closing);
  if (holding_) {
    Out("\r\n");
    return;
  }
  WriteLineEnd(stream_);
  CheckIo(site_);
}

// "FILE:LINE:COLUMN: warning: MESSAGE [R012]": the column in characters from 1 (1 for a
// finding on the line as a whole), "note" for a note, "error" for an error.
void TextReport::ReportGcc(const Finding& finding) {
  Out(finding.file.empty() ? source_.view() : finding.file, true);
  Out(":");
  Out(FormatInteger(finding.line, 0).view());
  Out(":");
  Out(FormatInteger(finding.char_column > 0 ? finding.char_column : 1, 0).view());
  switch (finding.severity) {
    case Severity::kWarning:
      Out(": warning: ");
      break;
    case Severity::kNote:
      Out(": note: ");
      break;
    case Severity::kError:
      Out(": error: ");
      break;
  }
  Words words(*this);
  WriteMessage(finding, words);
  if (finding.code != FindingCode::kUnassigned) {
    Out(" [");
    Out(FindingCodeName(finding.code).view());
    Out("]");
  }
  Out("\n");
  if (holding_) return;
  FinishWrite(stream_);
  CheckIo(site_);
}

void TextReport::Release() {
  if (held_ > 0) WriteHeld();
  holding_ = false;
}

int TextReport::Finish(std::int64_t findings, CheckSite site) {
  Release();
  if (style_.format == ReportFormat::kGcc) {
    FinishWrite(stream_);
    CheckIo(site);
    return findings == 0 ? 0 : kExitFindings;
  }
  WriteHostText(stream_, source_.view());
  if (findings == 0) {
    WriteText(stream_, texts::kNoFindings);
  } else {
    WriteText(stream_, texts::kFindingsAre);
    WriteText(stream_, FormatInteger(findings, 0).view());
    WriteText(stream_, texts::kFindingsEnd);
  }
  WriteLineEnd(stream_);
  CheckIo(site);
  return findings == 0 ? 0 : kExitFindings;
}
