#include "checker/source_check.h"

#include <cstring>
#include <string_view>

#include "common/bytes.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/terminal.h"
#include "common/texts.h"
#include "frame/prologue.h"
#include "frame/source.h"

namespace {

// Room for the report lines HoldReport keeps, and a bit per kept byte that is host text.
constexpr std::size_t kHeldCapacity = 8192;

// The report of the run at hand: made anew, as a whole, by StartReport.
struct Report {
  PathText source;
  CheckSite site{1, 0};
  std::int64_t findings = 0;
  bool holding = false;
  std::size_t held = 0;
  unsigned char held_bytes[kHeldCapacity] = {};
  std::uint8_t held_host[kHeldCapacity / 8] = {};
};
Report gReport;

// Writes the kept lines, each run of host text or Shift-JIS text as what it is.
void WriteHeld() {
  std::size_t from = 0;
  while (from < gReport.held) {
    bool host = (gReport.held_host[from / 8] >> (from % 8) & 1) != 0;
    std::size_t to = from + 1;
    while (to < gReport.held && ((gReport.held_host[to / 8] >> (to % 8) & 1) != 0) == host) ++to;
    std::string_view piece(reinterpret_cast<const char*>(gReport.held_bytes) + from, to - from);
    if (host) {
      WriteHostText(gStandardOutput, piece);
    } else {
      WriteText(gStandardOutput, piece);
    }
    from = to;
  }
  gReport.held = 0;
  CheckIo(gReport.site);
}

// A piece of a report line: written, or kept while the report is held.
void Out(std::string_view text, bool host = false) {
  if (gReport.holding && gReport.held + text.size() > kHeldCapacity) {
    WriteHeld();
    gReport.holding = false;
  }
  if (!gReport.holding) {
    if (host) {
      WriteHostText(gStandardOutput, text);
    } else {
      WriteText(gStandardOutput, text);
    }
    return;
  }
  for (char c : text) {
    std::size_t at = gReport.held++;
    gReport.held_bytes[at] = static_cast<unsigned char>(c);
    auto bit = static_cast<std::uint8_t>(1u << (at % 8));
    gReport.held_host[at / 8] = static_cast<std::uint8_t>(host ? gReport.held_host[at / 8] | bit
                                                               : gReport.held_host[at / 8] & ~bit);
  }
}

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

void Begin(std::string_view prefix, std::int64_t line) {
  Out(prefix);
  Out(gReport.source.view(), true);
  Out(texts::kLineNo);
  Out(FormatInteger(line, 5).view());
  Out(texts::kColon);
}

void SayHex(unsigned char byte) {
  char text[4] = {'<', HexDigit(byte >> 4), HexDigit(byte), '>'};
  Out(std::string_view(text, 4));
}

// Source text with every byte that is no printable Shift-JIS character as <XX>: a lead
// byte cut off at its end is shown so, and never pairs with the text behind it.
void SayShown(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char byte = ByteAt(text, i);
    std::size_t length = SjisCharLength(text, i);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      SayHex(byte);
      ++i;
    } else {
      Out(text.substr(i, length));
      i += length;
    }
  }
}

// Counts the bytes of the whole line, and finds only where the first of them lies in
// the first `extent` bytes, the part the compiler reads.
void CheckShiftJis(std::int64_t number, std::string_view text, std::size_t extent) {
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
  if (count == 0 || first >= extent) return;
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

void CheckIdeographicBlank(std::int64_t number, std::string_view text, std::size_t extent) {
  for (std::size_t i = 0; i + 1 < text.size() && i < extent; ++i) {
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
  Out(text);
}

void SayNumber(std::int64_t value) {
  Out(FormatInteger(value, 0).view());
}

void SayQuoted(std::string_view source_text) {
  Say(texts::kQuoteOpen);
  SayShown(source_text);
  Say(texts::kQuoteClose);
}

void SayHost(std::string_view host_text) {
  Out(host_text, true);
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
  if (gReport.holding) {
    Out("\r\n");
    return;
  }
  WriteLineEnd(gStandardOutput);
  CheckIo(gReport.site);
}

void HoldReport() {
  gReport.holding = true;
}

void StopHolding() {
  gReport.holding = false;
}

void ReleaseReport() {
  if (gReport.held > 0) WriteHeld();
  gReport.holding = false;
}

int FinishReport(CheckSite site) {
  ReleaseReport();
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

// ---- Findings every source can draw ----------------------------------------------

void NoteReadAsUtf8(CheckSite site) {
  BeginNote(1);
  Say(texts::kNoteReadAsUtf8);
  WriteLineEnd(gStandardOutput);
  CheckIo(site);
}

namespace {

// "文字 U+XXXX", with the character itself in 「」 behind "文字" where the report can
// show it (never in the C locale, whose bytes stay as they were).
void SayCharacterName(char32_t point) {
  Say(texts::kCharacterWord);
  if (ShowsAnyCharacter(gStandardOutput)) {
    unsigned char utf8[4];
    std::size_t size = EncodeUtf8(point, utf8);
    Say(texts::kQuoteOpen);
    SayHost(std::string_view(reinterpret_cast<const char*>(utf8), size));
    Say(texts::kQuoteClose);
  }
  Say(texts::kCodePointMark);
  char hex[6];
  Say(std::string_view(hex, CodePointHex(point, hex)));
}

}  // namespace

void CheckSourceFault(const SourceFault& fault, std::string_view compiler) {
  unsigned char bytes[2];
  char hex[4];
  if (fault.fault == Utf8Fault::kLookAlike) {
    // A note: the character is read as the code it looks like, named with its bytes.
    std::size_t size = CodeBytes(LookAlikeCode(fault.point), bytes, hex);
    BeginNote(fault.line);
    SayCharacterName(fault.point);
    Say(texts::kLookAlikeAs);
    Say(std::string_view(hex, 2 * size));
    Say(texts::kQuoteOpen);
    Say(std::string_view(reinterpret_cast<const char*>(bytes), size));
    Say(texts::kLookAlikeEnd);
    EndMessage();
    return;
  }
  BeginFinding(fault.line);
  switch (fault.fault) {
    case Utf8Fault::kNoShiftJis:
      SayCharacterName(fault.point);
      Say(texts::kNoSjisCharEnd);
      break;
    case Utf8Fault::kMalformed:
      hex[0] = HexDigit(fault.byte >> 4);
      hex[1] = HexDigit(fault.byte);
      Say(texts::kNotUtf8Byte);
      Say(std::string_view(hex, 2));
      Say(texts::kNotUtf8ByteEnd);
      break;
    case Utf8Fault::kCutAtEnd:
    case Utf8Fault::kNone:
    case Utf8Fault::kLookAlike:  // a note, said above
      Say(texts::kUtf8CutAtEnd);
      break;
  }
  Say(compiler);
  Say(texts::kCompilerStops);
  std::uint16_t stand_in = fault.fault == Utf8Fault::kNoShiftJis ? ReplacementCode(fault.point) : 0;
  if (stand_in != 0) {
    // Its usual stand-in, which Shift-JIS has.
    std::size_t size = CodeBytes(stand_in, bytes, hex);
    Say(texts::kReplaceKnown);
    Say(std::string_view(reinterpret_cast<const char*>(bytes), size));
    Say(texts::kReplaceKnownCode);
    Say(std::string_view(hex, 2 * size));
    Say(texts::kReplaceKnownEnd);
  } else {
    Say(fault.fault == Utf8Fault::kNoShiftJis ? texts::kReplaceCharacter : texts::kSaveAgainAsUtf8);
  }
  EndMessage();
}

void CheckSourceText(std::int64_t number, const ShortText& line, const LineFacts& facts,
                     std::size_t extent) {
  std::string_view text = line.view();
  // A lead byte cut off from its second byte at 255 is the long line's finding.
  if (facts.length > static_cast<std::int64_t>(kShortCapacity) && IsLeadByteAt(text, text.size())) {
    CheckShiftJis(number, text.substr(0, text.size() - 1), extent);
  } else {
    CheckShiftJis(number, text, extent);
  }
  // What the cut at 255 bytes drops is lost only where the compiler reads up to it.
  if (extent >= text.size()) CheckLength(number, line, facts);
  CheckIdeographicBlank(number, text, extent);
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
