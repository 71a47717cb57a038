/*
 * Writes findings to a stream as they arrive, either as a plain JSON array or as a SARIF 2.1.0
 * log. The constructor opens the document and leaves its last array open, Report adds one element
 * per finding, and Finish closes the brackets, so the output parses only once Finish has run. The
 * count reported_ ties these together: it decides the commas and the shape of the closing bracket.
 * Text passes through a writer that fits its encoding: Shift-JIS, host text, or a path as a URI.
 */
#include "checker/json_report.h"

#include "checker/codes.h"
#include "checker/message.h"
#include "common/errors.h"
#include "frame/run.h"
#include "common/texts.h"
#include "host/host.h"
#include "text/bytes.h"
#include "text/numbers.h"
#include "text/routines.h"

namespace {

// The names double as SARIF levels, so both formats share them.
std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      return "note";
    case Severity::kError:
      return "error";
  }
  return "warning";
}

// "\u00XX" for a byte a JSON string may not hold as it is.
void PutEscapedByte(TextStream& stream, unsigned char byte) {
  const char escaped[6] = {'\\', 'u', '0', '0', HexDigit(byte >> 4), HexDigit(byte)};
  WriteText(stream, std::string_view(escaped, 6));
}

// The escape of a single byte in a JSON string, or empty for one that stays.
std::string_view EscapeOf(unsigned char byte) {
  // Empty doesn't mean the byte may stay: callers test IsControl as well.
  if (byte == '"') return "\\\"";
  if (byte == '\\') return "\\\\";
  return {};
}

bool IsControl(unsigned char byte) {
  // JSON itself would allow 0x7F; it is escaped along with the others.
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

JsonReport::JsonReport(TextStream& stream, std::string_view source, CheckSite site,
                       JsonFormat format, std::string_view tool, char family)
    : stream_(stream), source_(source), site_(site), format_(format), family_(family) {
  // Has to come before the first write: the writers below pass on Shift-JIS and host text and
  // leave the conversion to the stream.
  DeliverUtf8(stream_);
  if (format_ == JsonFormat::kJson) {
    Put("[");
    return;
  }
  Put("{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n");
  Put("  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n      \"tool\": {\n");
  Put("        \"driver\": {\n          \"name\": ");
  PutString(tool);
  std::string_view version = texts::kVersion;
  std::size_t blank = version.rfind(' ');
  Put(",\n          \"version\": ");
  // The part behind the last blank: "name 1.2" would give "1.2", and a text without a blank is
  // taken whole.
  PutString(blank == std::string_view::npos ? version : version.substr(blank + 1));
  Put(",\n          \"rules\": [");
  bool first = true;
  for (std::size_t i = 0; i < kFindingCodeCount; ++i) {
    const FindingCodeInfo& info = kFindingCodeTable[i];
    // Report finds a rule's index by walking the same table with the same test, so the filter and
    // the order here must stay in step with it.
    if (!ToolReportsCode(family_, info.code)) continue;
    Put(first ? "\n" : ",\n");
    first = false;
    Put("            {\"id\": \"");
    Put(FindingCodeName(info.code).view());
    Put("\", \"name\": ");
    PutString(info.name);
    Put(", \"shortDescription\": {\"text\": ");
    PutString(info.summary);
    Put("}, \"defaultConfiguration\": {\"level\": \"");
    Put(SeverityName(info.severity));
    Put("\"}}");
  }
  Put("\n          ]\n        }\n      },\n");
  // Regions carry char_column and char_end, which count characters and not bytes; without this a
  // reader could take them for UTF-16 units.
  Put("      \"columnKind\": \"unicodeCodePoints\",\n      \"results\": [");
  CheckIo(site_);
}

void JsonReport::Put(std::string_view ascii) {
  WriteText(stream_, ascii);
}

void JsonReport::PutNumber(std::int64_t value) {
  WriteText(stream_, FormatInteger(value, 0).view());
}

// Shift-JIS text as a JSON string (PutStringPart: its inside): a character of two bytes goes out as it is (the
// stream converts it), '"', '\' and control bytes are escaped, a byte that is no
// character is U+FFFD.
void JsonReport::PutString(std::string_view text) {
  Put("\"");
  PutStringPart(text);
  Put("\"");
}

void JsonReport::PutStringPart(std::string_view text) {
  // `from` is the start of the run not yet written. Plain characters only extend the run; anything
  // else flushes it first. For a"b the writes are a, then \", then b after the loop.
  std::size_t from = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = ShiftJisCharLength(text, i);
    // Only the first byte of a character is tested, and the whole character is skipped, so a
    // second byte of 0x5C (as in 0x95 0x5C) isn't mistaken for a backslash and split off.
    bool plain = length != 0 && EscapeOf(byte).empty() && !IsControl(byte);
    if (plain) {
      i += length;
      continue;
    }
    if (i > from) WriteField(stream_, text.substr(from, i - from));
    if (length == 0) {
      Put("\\ufffd");
    } else if (IsControl(byte)) {
      PutEscapedByte(stream_, byte);
    } else {
      Put(EscapeOf(byte));
    }
    // One byte only, also for a byte that is no character: the byte behind it is judged afresh and
    // may start a good character.
    ++i;
    from = i;
  }
  if (i > from) WriteField(stream_, text.substr(from, i - from));
}

// Host text (a path as typed) as a JSON string: the stream converts the host's own
// characters; '"', '\' and control bytes are escaped.
void JsonReport::PutHostString(std::string_view text) {
  Put("\"");
  std::size_t from = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The pair is stepped over whole, since its second byte may equal '\' in some host encodings.
    if (HostIsLeadByte(byte) && i + 1 < text.size()) {
      i += 2;
      continue;
    }
    if (EscapeOf(byte).empty() && !IsControl(byte)) {
      ++i;
      continue;
    }
    if (i > from) WriteHostText(stream_, text.substr(from, i - from));
    if (IsControl(byte)) {
      PutEscapedByte(stream_, byte);
    } else {
      Put(EscapeOf(byte));
    }
    ++i;
    from = i;
  }
  if (i > from) WriteHostText(stream_, text.substr(from, i - from));
  Put("\"");
}

// A path as a URI reference: its UTF-8 bytes, '/' between the parts (also for '\' of
// the host), every byte outside the unreserved ones and '/' percent-encoded; an
// absolute path as a file URI ("file:///C:/..." for a drive).
void JsonReport::PutUri(std::string_view path) {
  // Room for three UTF-8 bytes per host byte, for a path of up to kPathCapacity bytes.
  unsigned char utf8[3 * kPathCapacity];
  std::uint32_t n = 0;
  if (!path.empty()) {
    n = HostTextToUtf8(reinterpret_cast<const unsigned char*>(path.data()),
                       static_cast<std::uint32_t>(path.size()), utf8);
  }
  std::string_view bytes(reinterpret_cast<const char*>(utf8), n);
  bool backslash = HostTakesSlashHelp();  // a host whose paths part at '\' too
  auto is_separator = [&](char c) { return c == '/' || (backslash && c == '\\'); };
  bool drive = bytes.size() >= 2 && bytes[1] == ':' &&
               ((bytes[0] >= 'A' && bytes[0] <= 'Z') || (bytes[0] >= 'a' && bytes[0] <= 'z'));
  Put("\"");
  if (drive) {
    Put("file:///");
  } else if (!bytes.empty() && is_separator(bytes[0])) {
    Put("file://");
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    auto byte = static_cast<unsigned char>(c);
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (is_separator(c)) {
      // The colon of a drive is kept; one elsewhere becomes %3A. A character of several UTF-8
      // bytes is encoded byte by byte, U+3042 as %E3%81%82.
      Put("/");
    } else if (unreserved || (drive && i == 1)) {
      Put(std::string_view(&c, 1));
    } else {
      const char escaped[3] = {'%', HexDigit(byte >> 4), HexDigit(byte)};
      Put(std::string_view(escaped, 3));
    }
  }
  Put("\"");
}

void JsonReport::PutMessage(const Finding& finding) {
  // The words as a JSON string, each run of them escaped as it comes.
  class Words final : public MessageOutput {
   public:
    explicit Words(JsonReport& report) : report_(report) {}
    void Put(std::string_view text) override { report_.PutStringPart(text); }
    // JSON is UTF-8: the character is always shown, as an escape.
    void PutCharacter(char32_t point) override {
      report_.PutStringPart(texts::kQuoteOpen);
      report_.PutCodePoint(point);
      report_.PutStringPart(texts::kQuoteClose);
    }

   private:
    JsonReport& report_;
  };
  Put("\"");
  // WriteMessage may hand over the message in several runs, so the quotes stand out here and Words
  // uses PutStringPart; PutString would close the string after each run.
  Words words(*this);
  WriteMessage(finding, words);
  Put("\"");
}

// A code point as a JSON escape: "\\uXXXX", a surrogate pair above U+FFFF.
void JsonReport::PutCodePoint(char32_t point) {
  auto unit = [&](unsigned value) {
    const char escaped[6] = {'\\', 'u', HexDigit(value >> 12), HexDigit(value >> 8),
                             HexDigit(value >> 4), HexDigit(value)};
    Put(std::string_view(escaped, 6));
  };
  if (point > 0xFFFF) {
    // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
    // DE00.
    unsigned rest = static_cast<unsigned>(point) - 0x10000;
    unit(0xD800 + (rest >> 10));
    unit(0xDC00 + (rest & 0x3FF));
  } else {
    unit(static_cast<unsigned>(point));
  }
}

// The bytes in upper-case hexadecimal, two digits each.
void JsonReport::PutWritten(std::string_view bytes) {
  // Hexadecimal because a field cut to its width may end in half a character, which a JSON string
  // could not show faithfully; 0x93 0x8C gives "938C".
  Put("\"");
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    const char hex[2] = {HexDigit(byte >> 4), HexDigit(byte)};
    Put(std::string_view(hex, 2));
  }
  Put("\"");
}

void JsonReport::Report(const Finding& finding) {
  std::string_view file = finding.file.empty() ? source_.view() : finding.file;
  // Columns count from 1, so 0 means the finding concerns the whole line: the plain format then
  // writes null, SARIF leaves the columns out.
  bool column = finding.char_column > 0;
  // The comma goes in front of an element, as it isn't known yet whether another will follow.
  // Notes count here too.
  Put(reported_++ == 0 ? "\n" : ",\n");
  if (format_ == JsonFormat::kJson) {
    Put("{\"file\": ");
    PutHostString(file);
    Put(", \"unit\": \"");
    Put(finding.unit == FindingUnit::kValue ? "value" : "line");
    Put("\", \"line\": ");
    PutNumber(finding.line);
    Put(", \"column\": ");
    if (column) {
      PutNumber(finding.char_column);
      Put(", \"endColumn\": ");
      PutNumber(finding.char_end);
    } else {
      Put("null, \"endColumn\": null");
    }
    Put(", \"severity\": \"");
    Put(SeverityName(finding.severity));
    Put("\", \"code\": ");
    if (finding.code == FindingCode::kUnassigned) {
      Put("null");
    } else {
      Put("\"");
      Put(FindingCodeName(finding.code).view());
      Put("\"");
    }
    Put(", \"message\": ");
    PutMessage(finding);
    Put(", \"writes\": ");
    if (finding.written.empty()) {
      Put("null");
    } else {
      PutWritten(finding.written);
    }
    Put("}");
  } else {
    Put("        {");
    if (finding.code != FindingCode::kUnassigned) {
      Put("\"ruleId\": \"");
      Put(FindingCodeName(finding.code).view());
      Put("\", \"ruleIndex\": ");
      std::int64_t index = 0;
      // Counts the family's codes ahead of this one, which is its place in the rules array. If it
      // is third in the table and the first entry belongs to another family, the index is 1.
      for (std::size_t i = 0; i < kFindingCodeCount; ++i) {
        if (kFindingCodeTable[i].code == finding.code) break;
        if (ToolReportsCode(family_, kFindingCodeTable[i].code)) ++index;
      }
      PutNumber(index);
      Put(", ");
    }
    Put("\"level\": \"");
    Put(SeverityName(finding.severity));
    Put("\", \"message\": {\"text\": ");
    PutMessage(finding);
    Put("}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ");
    PutUri(file);
    Put("}, \"region\": {\"startLine\": ");
    PutNumber(finding.line);
    if (column) {
      Put(", \"startColumn\": ");
      PutNumber(finding.char_column);
      Put(", \"endColumn\": ");
      PutNumber(finding.char_end);
    }
    Put("}}}]");
    if (!finding.written.empty()) {
      Put(", \"properties\": {\"writes\": ");
      PutWritten(finding.written);
      Put("}");
    }
    Put("}");
  }
  FinishWrite(stream_);
  // Checked after each finding, under the constructor's site; Finish checks under its own.
  CheckIo(site_);
}

int JsonReport::Finish(std::int64_t findings, CheckSite site) {
  if (format_ == JsonFormat::kJson) {
    // With nothing reported the bracket closes directly behind the opening one, giving [].
    Put(reported_ == 0 ? "]\n" : "\n]\n");
  } else {
    Put(reported_ == 0 ? "]\n    }\n  ]\n}\n" : "\n      ]\n    }\n  ]\n}\n");
  }
  FinishWrite(stream_);
  CheckIo(site);
  // The exit code follows the caller's count and not reported_, which includes notes.
  // FindingWriter leaves notes out of its count, so with that count a run that found only notes
  // returns 0.
  return findings == 0 ? 0 : kExitFindings;
}
