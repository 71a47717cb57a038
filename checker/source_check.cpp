#include "checker/source_check.h"

#include <cstring>
#include <string_view>

#include "common/bytes.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/texts.h"
#include "frame/prologue.h"

namespace {

// The report of the run at hand: made anew, as a whole, by StartReport.
struct Report {
  PathText source;
  CheckSite site{1, 0};
  std::int64_t findings = 0;
};
Report gReport;

bool IsTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

unsigned char ByteAt(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// Length of the Shift-JIS character at 0-based `i`: 1 or 2, or 0 for a byte that
// starts none (0x80, 0xA0, 0xFD..0xFF, a lead byte without its second byte).
std::size_t SjisCharLength(std::string_view text, std::size_t i) {
  unsigned char byte = ByteAt(text, i);
  if (IsShiftJisLeadByte(byte)) {
    return i + 1 < text.size() && IsTrailByte(ByteAt(text, i + 1)) ? 2 : 0;
  }
  if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) return 0;
  return 1;
}

// True when `text` is UTF-8; a sequence cut short by the end counts when `cut` is set.
bool IsUtf8(std::string_view text, bool cut) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char byte = ByteAt(text, i);
    std::size_t more = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      more = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      more = 2;
      if (byte == 0xE0) low = 0xA0;
      if (byte == 0xED) high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      more = 3;
      if (byte == 0xF0) low = 0x90;
      if (byte == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= more; ++k) {
      if (i + k >= text.size()) return cut;
      unsigned char next = ByteAt(text, i + k);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += more + 1;
  }
  return true;
}

bool HasNonAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

const std::string_view kBom{"\xEF\xBB\xBF", 3};

void Begin(std::string_view prefix, std::int64_t line) {
  WriteText(gStandardOutput, prefix);
  WriteHostText(gStandardOutput, gReport.source.view());
  WriteText(gStandardOutput, texts::kLineNo);
  WriteText(gStandardOutput, FormatInteger(line, 5).view());
  WriteText(gStandardOutput, texts::kColon);
}

void SayHex(unsigned char byte) {
  char text[4] = {'<', HexDigit(byte >> 4), HexDigit(byte), '>'};
  WriteText(gStandardOutput, std::string_view(text, 4));
}

// Source text with every byte that is no printable Shift-JIS character as <XX>.
void SayShown(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char byte = ByteAt(text, i);
    std::size_t length = SjisCharLength(text, i);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      SayHex(byte);
      ++i;
    } else {
      WriteText(gStandardOutput, text.substr(i, length));
      i += length;
    }
  }
}

// The name under which the iconv command writes the converted source: "-SJIS" in
// front of the extension of the last part of the path.
PathText ConvertedName(std::string_view source) {
  std::size_t base = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '/' || source[i] == '\\') base = i + 1;
  }
  std::size_t dot = source.size();
  for (std::size_t i = base; i < source.size(); ++i) {
    if (source[i] == '.') dot = i;
  }
  if (dot == base) dot = source.size();  // a name that starts with its only dot
  PathText name(source.substr(0, dot));
  name.Append("-SJIS");
  name.Append(source.substr(dot));
  return name;
}

void CheckEncoding(std::int64_t number, const SourceEncoding& encoding) {
  if (number == 1 && encoding.bom) {
    BeginFinding(number);
    Say(texts::kBom);
    if (encoding.utf8) {
      Say(texts::kLooksUtf8);
      Say(texts::kTailCommand);
      SayHost(gReport.source.view());
      Say(texts::kPipeIconv);
    } else {
      Say(texts::kRemoveBom);
      Say(texts::kTailCommand);
      SayHost(gReport.source.view());
      Say(texts::kRedirect);
    }
    SayHost(ConvertedName(gReport.source.view()).view());
    EndMessage();
    return;
  }
  if (!encoding.bom && encoding.LooksUtf8() && number == encoding.first_non_ascii_line) {
    BeginFinding(number);
    Say(texts::kLooksUtf8);
    Say(texts::kIconvCommand);
    SayHost(gReport.source.view());
    Say(texts::kRedirect);
    SayHost(ConvertedName(gReport.source.view()).view());
    EndMessage();
  }
}

void CheckShiftJis(std::int64_t number, std::string_view text) {
  std::size_t first = 0;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = SjisCharLength(text, i);
    if (length == 0) {
      if (count++ == 0) first = i;
      length = 1;
    }
    i += length;
  }
  if (count == 0) return;
  BeginFinding(number);
  Say(texts::kNotSjisAt);
  SayNumber(static_cast<std::int64_t>(first) + 1);
  Say(texts::kNotSjisByte);
  SayHex(ByteAt(text, first));
  Say(texts::kNotSjisCount);
  SayNumber(static_cast<std::int64_t>(count));
  Say(texts::kNotSjisEnd);
  EndMessage();
}

void CheckLength(std::int64_t number, const ShortText& line, const LineFacts& facts) {
  if (facts.length <= static_cast<std::int64_t>(kShortCapacity)) return;
  BeginFinding(number);
  Say(texts::kLongLine);
  SayNumber(facts.length);
  Say(texts::kLongLineKept);
  SayNumber(facts.length - static_cast<std::int64_t>(kShortCapacity));
  // A character split at byte 255 is named whole; the rest is shown behind it.
  bool split = IsLeadByteAt(line.view(), kShortCapacity);
  std::string_view rest = facts.cut_start.view().substr(split ? 1 : 0);
  if (rest.empty()) {
    Say(texts::kLongLineRestPlain);
  } else {
    Say(texts::kLongLineRest);
    SayQuoted(rest);
    Say(texts::kLongLineRestEnd);
  }
  if (split) {
    ShortString<2> character(line.view().substr(kShortCapacity - 1));
    character.Append(facts.cut_start.view().substr(0, 1));
    Say(texts::kLongLineSplit);
    SayQuoted(character.view());
    Say(texts::kLongLineSplitEnd);
  }
  Say(texts::kLongLineFix);
  EndMessage();
}

void CheckIdeographicBlank(std::int64_t number, std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (ByteAt(text, i) != 0x81 || ByteAt(text, i + 1) != 0x40 || !IsLeadByteAt(text, i + 1)) {
      continue;
    }
    std::size_t from = i;
    while (from > 0 && text[from - 1] != ' ' && text[from - 1] != '\t') --from;
    std::size_t to = i + 2;
    while (to < text.size() && text[to] != ' ' && text[to] != '\t') ++to;
    BeginFinding(number);
    Say(texts::kIdeographicBlank);
    SayQuoted(text.substr(from, to - from));
    Say(texts::kIdeographicBlankEnd);
    EndMessage();
    return;
  }
}

}  // namespace

// ---- The report ------------------------------------------------------------------

void StartReport(std::string_view source, CheckSite site) {
  gReport = Report{PathText(source), site, 0};
}

void BeginFinding(std::int64_t line) {
  ++gReport.findings;
  Begin(texts::kWarning, line);
}

void BeginNote(std::int64_t line) {
  Begin(texts::kNote, line);
}

void Say(std::string_view text) {
  WriteText(gStandardOutput, text);
}

void SayNumber(std::int64_t value) {
  WriteText(gStandardOutput, FormatInteger(value, 0).view());
}

void SayQuoted(std::string_view source_text) {
  Say(texts::kQuoteOpen);
  SayShown(source_text);
  Say(texts::kQuoteClose);
}

void SayHost(std::string_view host_text) {
  WriteHostText(gStandardOutput, host_text);
}

void SayKept(std::string_view token, std::size_t kept) {
  if (kept > token.size()) kept = token.size();
  if (kept >= 1 && IsLeadByteAt(token, kept) && kept < token.size()) {
    SayQuoted(token.substr(0, kept - 1));
    Say(texts::kAnd);
    SayQuoted(token.substr(kept - 1, 2));
    Say(texts::kFirstHalfByte);
    return;
  }
  SayQuoted(token.substr(0, kept));
}

void EndMessage() {
  WriteLineEnd(gStandardOutput);
  CheckIo(gReport.site);
}

int FinishReport(CheckSite site) {
  WriteHostText(gStandardOutput, gReport.source.view());
  if (gReport.findings == 0) {
    WriteText(gStandardOutput, texts::kNoFindings);
  } else {
    WriteText(gStandardOutput, texts::kFindingsAre);
    WriteText(gStandardOutput, FormatInteger(gReport.findings, 0).view());
    WriteText(gStandardOutput, texts::kFindingsEnd);
  }
  WriteLineEnd(gStandardOutput);
  CheckIo(site);
  return gReport.findings == 0 ? 0 : kExitFindings;
}

// ---- The encoding of the whole source --------------------------------------------

SourceEncoding ScanSourceEncoding(std::string_view name, CheckSite open, CheckSite read,
                                  CheckSite close) {
  SourceEncoding encoding;
  bool all_utf8 = true;
  bool non_ascii = false;
  TextStream scan;
  ShortText scan_line;
  OpenTextForReading(scan, name);
  CheckIo(open);
  LineFacts facts;
  for (std::int64_t number = 1;; ++number) {
    bool at_end = AtEndOfText(scan);
    CheckIo(read);
    if (at_end) break;
    ReadTextLine(scan, scan_line, facts);
    CheckIo(read);
    std::string_view text = scan_line.view();
    if (number == 1 && text.substr(0, 3) == kBom) {
      encoding.bom = true;
      text.remove_prefix(3);
    }
    bool cut = facts.length > static_cast<std::int64_t>(kShortCapacity);
    if (!IsUtf8(text, cut)) all_utf8 = false;
    if (HasNonAscii(text)) {
      if (!non_ascii) encoding.first_non_ascii_line = number;
      non_ascii = true;
    }
    for (std::size_t i = 0; i < text.size();) {
      std::size_t length = SjisCharLength(text, i);
      // A lead byte cut off from its second byte at 255 is the long line's finding.
      if (length == 0 && !(cut && i + 1 == text.size() && IsShiftJisLeadByte(ByteAt(text, i)))) {
        encoding.invalid_sjis = true;
      }
      i += length == 0 ? 1 : length;
    }
  }
  CloseText(scan);
  CheckIo(close);
  encoding.utf8 = all_utf8 && non_ascii;
  return encoding;
}

// ---- Findings every source can draw ----------------------------------------------

void CheckSourceText(std::int64_t number, const ShortText& line, const LineFacts& facts,
                     const SourceEncoding& encoding) {
  CheckEncoding(number, encoding);
  if (!encoding.LooksUtf8()) {
    std::string_view text = line.view();
    // A lead byte cut off from its second byte at 255 is the long line's finding.
    if (facts.length > static_cast<std::int64_t>(kShortCapacity) &&
        IsLeadByteAt(text, text.size())) {
      text.remove_suffix(1);
    }
    CheckShiftJis(number, text);
  }
  CheckLength(number, line, facts);
  CheckIdeographicBlank(number, line.view());
}

void CheckEndMarker(TextStream& stream, std::int64_t lines, const LineFacts& last, CheckSite site) {
  std::int64_t count = CountBytesFromEndMarker(stream);
  CheckIo(site);
  if (count <= 1) return;  // nothing, or a 0x1A as the very last byte
  BeginFinding(last.at_end_marker ? lines : lines + 1);
  Say(texts::kEndMarker);
  SayNumber(count - 1);
  Say(texts::kEndMarkerEnd);
  EndMessage();
}

// ---- Codes seen so far -----------------------------------------------------------

void ClearCodes(CodeTable& table) {
  ++table.generation;
  table.count = 0;
}

std::int64_t SeenCode(CodeTable& table, std::string_view code, std::int64_t line, bool& full) {
  std::uint32_t hash = 2166136261u;
  for (char c : code) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  for (std::size_t probe = 0; probe < kCodeTableSlots; ++probe) {
    CodeTable::Slot& slot = table.slots[(hash + probe) % kCodeTableSlots];
    if (slot.generation != table.generation) {
      if (table.count == kCodeTableCapacity) {
        full = true;
        return 0;
      }
      slot.generation = table.generation;
      slot.line = line;
      slot.length = static_cast<std::uint8_t>(code.size() < sizeof slot.code ? code.size()
                                                                             : sizeof slot.code);
      std::memcpy(slot.code, code.data(), slot.length);
      ++table.count;
      return 0;
    }
    if (std::string_view(slot.code, slot.length) == code) return slot.line;
  }
  full = true;
  return 0;
}
