#include "checker/source_check.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/texts.h"
#include "text/bytes.h"
#include "text/routines.h"
#include "text/utf8.h"

namespace {

unsigned char ByteAt(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// The index of the first byte of 0x80 or above in bytes[from, end), else `end`: eight
// bytes at a time, as a line is mostly ASCII.
inline std::size_t FirstHighByte(const unsigned char* bytes, std::size_t from, std::size_t end) {
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  while (end - from >= 8) {
    std::uint64_t group;
    std::memcpy(&group, bytes + from, 8);
    if ((group & kHighs) != 0) break;
    from += 8;
  }
  while (from < end && bytes[from] < 0x80) ++from;
  return from;
}

constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

// What one walk over the Shift-JIS characters of a line finds.
struct TextScan {
  std::size_t first_high = 0;    // the first byte of 0x80 or above, else the end
  std::size_t bad_first = 0;     // the first byte that begins no character
  std::size_t bad_count = 0;     // how many bytes begin none
  std::size_t blank = kNowhere;  // the first ideographic blank 0x81 0x40 before `extent`
};

// Walks text[0, end) character by character (ShiftJisCharLength), ASCII eight bytes at
// a time. A character starts at a lead byte exactly where the run of lead-range bytes
// ending there is odd (IsLeadByteAt): behind a byte outside that range a character
// always starts, and lead-range bytes pair up, each being a second byte too.
TextScan ScanText(std::string_view text, std::size_t end, std::size_t extent) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  TextScan scan;
  std::size_t i = FirstHighByte(bytes, 0, end);
  scan.first_high = i;
  while (i < end) {
    unsigned char byte = bytes[i];
    if (byte < 0x80) {
      i = FirstHighByte(bytes, i + 1, end);
      continue;
    }
    if (IsShiftJisLeadByte(byte)) {
      if (i + 1 < end && IsTrailByte(bytes[i + 1])) {
        if (byte == 0x81 && bytes[i + 1] == 0x40 && scan.blank == kNowhere && i < extent) {
          scan.blank = i;
        }
        i += 2;
        continue;
      }
    } else if (byte != 0x80 && byte != 0xA0 && byte < 0xFD) {
      ++i;  // a half-width katakana
      continue;
    }
    if (scan.bad_count++ == 0) scan.bad_first = i;
    ++i;
  }
  return scan;
}

// The first byte that is no Shift-JIS character, where it lies in the first `extent`
// bytes, the part the compiler reads, with the count of them on the whole line.
void ReportNotShiftJis(FindingWriter& out, std::int64_t number, std::string_view text,
                       const TextScan& scan, std::size_t extent) {
  std::size_t first = scan.bad_first;
  if (scan.bad_count == 0 || first >= extent) return;
  out.BeginFinding(FindingCode::kNotShiftJis, number);
  out.At(first, first + 1);
  out.Say(texts::kNotSjisAt);
  out.SayNumber(static_cast<std::int64_t>(first) + 1);
  out.Say(texts::kNotSjisByte);
  out.SayByte(ByteAt(text, first));
  out.Say(texts::kNotSjisCount);
  out.SayNumber(static_cast<std::int64_t>(scan.bad_count));
  out.Say(texts::kNotSjisEnd);
  out.EndMessage();
}

void CheckLength(FindingWriter& out, std::int64_t number, std::string_view line,
                 const LineFacts& facts) {
  if (facts.length <= static_cast<std::int64_t>(kShortCapacity)) return;
  out.BeginFinding(FindingCode::kLongLine, number);
  out.At(kShortCapacity, static_cast<std::size_t>(facts.length));
  out.Say(texts::kLongLine);
  out.SayNumber(facts.length);
  out.Say(texts::kLongLineKept);
  out.SayNumber(facts.length - static_cast<std::int64_t>(kShortCapacity));
  // A character split at byte 255 is named whole; the rest is shown behind it.
  bool split = IsLeadByteAt(line, kShortCapacity);
  std::string_view rest = facts.cut_start.view().substr(split ? 1 : 0);
  if (rest.empty()) {
    out.Say(texts::kLongLineRestPlain);
  } else {
    out.Say(texts::kLongLineRest);
    out.SayQuoted(rest);
    out.Say(texts::kLongLineRestEnd);
  }
  // The split character, kept here until the finding is handed on (its view is a piece).
  ShortString<2> character;
  if (split) {
    character.Assign(line.substr(kShortCapacity - 1));
    character.Append(facts.cut_start.view().substr(0, 1));
    out.Say(texts::kLongLineSplit);
    out.SayQuoted(character.view());
    out.Say(texts::kLongLineSplitEnd);
  }
  out.Say(texts::kLongLineFix);
  out.EndMessage();
}

// The ideographic blank at `i`, with the token around it (up to the blanks and tabs).
void ReportIdeographicBlank(FindingWriter& out, std::int64_t number, std::string_view text,
                            std::size_t i) {
  std::size_t from = i;
  while (from > 0 && text[from - 1] != ' ' && text[from - 1] != '\t') --from;
  std::size_t to = i + 2;
  while (to < text.size() && text[to] != ' ' && text[to] != '\t') ++to;
  out.BeginFinding(FindingCode::kIdeographicBlank, number);
  out.At(from, to);
  out.Say(texts::kIdeographicBlank);
  out.SayQuoted(text.substr(from, to - from));
  out.Say(texts::kIdeographicBlankEnd);
  out.EndMessage();
}

}  // namespace

// ---- Findings every source can draw ----------------------------------------------

void ReportReadAsUtf8(FindingWriter& out) {
  out.BeginFinding(FindingCode::kReadAsUtf8, 1);
  out.Say(texts::kNoteReadAsUtf8);
  out.EndMessage();
}

namespace {

// "文字 U+XXXX", with the character itself in 「」 behind "文字" where the report can
// show it (never in the C locale, whose bytes stay as they were).
void SayCharacterName(FindingWriter& out, char32_t point) {
  out.Say(texts::kCharacterWord);
  out.SayCharacter(point);
  out.Say(texts::kCodePointMark);
  out.SayHex(point, 4);
}

}  // namespace

void ReportSourceFault(FindingWriter& out, const SourceFault& fault, std::string_view compiler) {
  // The bytes of a code the message names, kept here until the finding is handed on.
  unsigned char bytes[2];
  char hex[4];
  if (fault.fault == Utf8Fault::kLookAlike) {
    // A note: the character is read as the code it looks like, named with its bytes.
    std::uint16_t code = LookAlikeCode(fault.point);
    std::size_t size = CodeBytes(code, bytes, hex);
    out.BeginFinding(FindingCode::kLookAlikeRead, fault.line);
    SayCharacterName(out, fault.point);
    out.Say(texts::kLookAlikeAs);
    out.SayHex(code, static_cast<std::uint8_t>(2 * size));
    out.Say(texts::kQuoteOpen);
    out.Say(std::string_view(reinterpret_cast<const char*>(bytes), size));
    out.Say(texts::kLookAlikeEnd);
    out.EndMessage();
    return;
  }
  switch (fault.fault) {
    case Utf8Fault::kNoShiftJis:
      out.BeginFinding(FindingCode::kNoShiftJisChar, fault.line);
      break;
    case Utf8Fault::kMalformed:
      out.BeginFinding(FindingCode::kNotUtf8, fault.line);
      break;
    case Utf8Fault::kCutAtEnd:
    case Utf8Fault::kNone:
    case Utf8Fault::kLookAlike:  // said above
      out.BeginFinding(FindingCode::kUtf8CutAtEnd, fault.line);
      break;
  }
  switch (fault.fault) {
    case Utf8Fault::kNoShiftJis:
      SayCharacterName(out, fault.point);
      out.Say(texts::kNoSjisCharEnd);
      break;
    case Utf8Fault::kMalformed:
      out.Say(texts::kNotUtf8Byte);
      out.SayHex(fault.byte, 2);
      out.Say(texts::kNotUtf8ByteEnd);
      break;
    case Utf8Fault::kCutAtEnd:
    case Utf8Fault::kNone:
    case Utf8Fault::kLookAlike:  // a note, said above
      out.Say(texts::kUtf8CutAtEnd);
      break;
  }
  out.Say(compiler);
  out.Say(texts::kCompilerStops);
  std::uint16_t stand_in = fault.fault == Utf8Fault::kNoShiftJis ? ReplacementCode(fault.point) : 0;
  if (stand_in != 0) {
    // Its usual stand-in, which Shift-JIS has.
    std::size_t size = CodeBytes(stand_in, bytes, hex);
    out.Say(texts::kReplaceKnown);
    out.Say(std::string_view(reinterpret_cast<const char*>(bytes), size));
    out.Say(texts::kReplaceKnownCode);
    out.SayHex(stand_in, static_cast<std::uint8_t>(2 * size));
    out.Say(texts::kReplaceKnownEnd);
  } else {
    out.Say(fault.fault == Utf8Fault::kNoShiftJis ? texts::kReplaceCharacter
                                                  : texts::kSaveAgainAsUtf8);
  }
  out.EndMessage();
  // A byte that breaks UTF-8 in a source read as UTF-8: the line is in another encoding
  // than the rest (a Shift-JIS line pasted into a UTF-8 file, the common case).
  if (fault.fault == Utf8Fault::kMalformed) {
    out.BeginFinding(FindingCode::kOtherEncodingLine, fault.line);
    out.Say(texts::kOtherEncodingLine);
    out.EndMessage();
  }
}

void ReportFirstBlockBroken(FindingWriter& out, const SourceFault& fault,
                            FirstBlockJudgement block) {
  bool broken = block == FirstBlockJudgement::kShiftJis ||
                (block == FirstBlockJudgement::kUtf8 && (fault.fault == Utf8Fault::kMalformed ||
                                                         fault.fault == Utf8Fault::kCutAtEnd));
  if (!broken) return;
  out.BeginFinding(FindingCode::kFirstBlockBroken, fault.line);
  out.Say(block == FirstBlockJudgement::kUtf8 ? texts::kBlockJudgedUtf8
                                              : texts::kBlockJudgedShiftJis);
  out.Say(texts::kBlockJudgementAdvice);
  out.EndMessage();
}

bool CheckUtf8Line(FindingWriter& out, std::int64_t number, std::string_view line,
                   std::size_t extent, std::size_t first_high, std::string_view compiler) {
  std::string_view text = line.substr(0, extent);
  // ASCII bytes in front decide nothing (a byte-order mark has none): an ASCII line
  // is no UTF-8 of three or four bytes, and the detector starts at the first other byte.
  if (first_high >= text.size()) return false;
  // A first such byte that begins no UTF-8 sequence (a Shift-JIS lead byte below 0xE0,
  // the common case) decides at once: no mark, not valid.
  unsigned char lead = ByteAt(text, first_high);
  if (lead < 0xC2 || lead > 0xF4) return false;
  Utf8Detector detector;
  detector.fed = first_high;
  FeedUtf8Detector(detector, reinterpret_cast<const unsigned char*>(text.data()) + first_high,
                   text.size() - first_high);
  if (JudgeUtf8Detector(detector) != SourceEncodingKind::kUtf8) return false;
  out.BeginFinding(FindingCode::kUtf8Line, number);
  out.Say(texts::kUtf8Line);
  out.Say(compiler);
  out.Say(texts::kUtf8LineRead);
  out.EndMessage();
  return true;
}

std::size_t CheckSourceText(FindingWriter& out, std::int64_t number, std::string_view line,
                            const LineFacts& facts, std::size_t extent) {
  std::string_view text = line;
  // A lead byte cut off from its second byte at 255 is the long line's finding.
  bool cut_lead =
      facts.length > static_cast<std::int64_t>(kShortCapacity) && IsLeadByteAt(text, text.size());
  TextScan scan = ScanText(text, cut_lead ? text.size() - 1 : text.size(), extent);
  ReportNotShiftJis(out, number, text, scan, extent);
  // What the cut at 255 bytes drops is lost only where the compiler reads up to it.
  if (extent >= text.size()) CheckLength(out, number, line, facts);
  if (scan.blank != kNowhere) ReportIdeographicBlank(out, number, text, scan.blank);
  return scan.first_high;
}

void CheckEndMarker(FindingWriter& out, LineSource& source, std::int64_t lines,
                    const LineFacts& last) {
  std::int64_t count = source.CountBytesFromEndMarker();
  if (count <= 1) return;  // nothing, or a 0x1A as the very last byte
  out.BeginFinding(FindingCode::kAfterEndMarker, last.at_end_marker ? lines : lines + 1);
  out.Say(texts::kEndMarker);
  out.SayNumber(count - 1);
  out.Say(texts::kEndMarkerEnd);
  out.EndMessage();
}

// ---- Checks the languages share --------------------------------------------------

void ReportOverCapacity(FindingWriter& out, std::int64_t line, std::string_view token,
                        std::size_t capacity, const OverCapacityTexts& words, KeptShown shown,
                        std::string_view kept) {
  out.BeginFinding(words.code, line);
  out.AtToken(words.token);
  out.Say(words.what);
  out.SayQuoted(token);
  out.Say(words.over);
  out.SayNumber(static_cast<std::int64_t>(token.size()));
  out.Say(texts::kBytesClose);
  out.Say(words.keep);
  if (shown == KeptShown::kCut) {
    out.SayKept(token, capacity);
    out.Writes(token.substr(0, capacity));
  } else {
    out.SayQuoted(kept);
    out.Writes(kept);
  }
  out.Say(texts::kBecomes);
  if (!words.fix.empty()) out.Say(words.fix);
  out.EndMessage();
}

void CheckSeenBefore(FindingWriter& out, FindingCode finding, int token, CodeTable& table,
                     std::string_view code, std::int64_t line, std::string_view what,
                     std::string_view same) {
  bool was_full = table.full;
  std::int64_t earlier = SeenCode(table, code, line);
  if (earlier != 0) {
    out.BeginFinding(finding, line);
    out.AtToken(token);
    out.Say(what);
    out.SayQuoted(code);
    out.Say(texts::kSameAsLine);
    out.SayNumber(earlier);
    out.Say(same);
    out.EndMessage();
  } else if (table.full && !was_full) {
    out.BeginFinding(FindingCode::kCodesNotChecked, line);
    out.Say(texts::kCodesNotChecked);
    out.EndMessage();
  }
}

void CheckSwapped(FindingWriter& out, std::int64_t line, std::string_view code,
                  std::string_view name, const SwappedTexts& words) {
  bool double_byte = false;
  // A code of ASCII bytes alone holds no double-byte character.
  const auto* bytes = reinterpret_cast<const unsigned char*>(code.data());
  for (std::size_t i = FirstHighByte(bytes, 0, code.size()); i < code.size() && !double_byte;) {
    std::size_t length = ShiftJisCharLength(code, i);
    double_byte = length == 2;
    i += length == 0 ? 1 : length;
  }
  if (!double_byte || name.size() < 2) return;
  bool digit = false;
  for (char c : name) {
    bool is_digit = c >= '0' && c <= '9';
    bool is_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!is_digit && !is_letter) return;
    digit = digit || is_digit;
  }
  if (!digit) return;
  out.BeginFinding(words.code, line);
  out.Say(words.code_what);
  out.SayQuoted(code);
  out.Say(texts::kSwappedHas);
  out.Say(words.name_what);
  out.SayQuoted(name);
  out.Say(texts::kSwappedAlnum);
  out.Say(words.what_then);
  out.EndMessage();
}

// ---- Codes seen so far -----------------------------------------------------------

void ClearCodes(CodeTable& table) {
  ++table.generation;
  table.span = kCodeTableFirstSpan;
  table.count = 0;
  table.full = false;
}

namespace {

// The slot a code of `length` bytes held as a 9-byte `key` (zero behind them) starts
// from; every bit of the key reaches the low bits, which pick the slot.
std::uint32_t HomeOf(const unsigned char* key, std::size_t length) {
  std::uint64_t low;
  std::memcpy(&low, key, 8);
  std::uint64_t mixed = low ^ (std::uint64_t{key[8]} << 8 | length) * 0x9E3779B97F4A7C15u;
  mixed = (mixed ^ (mixed >> 33)) * 0xFF51AFD7ED558CCDu;
  mixed = (mixed ^ (mixed >> 33)) * 0xC4CEB9FE1A85EC53u;
  return static_cast<std::uint32_t>(mixed ^ (mixed >> 33));
}

// The first slot from `home` on that is not in use (the span has one).
CodeTable::Slot& FreeSlot(CodeTable& table, std::uint32_t home) {
  std::size_t mask = table.span - 1;
  for (std::size_t i = home;; ++i) {
    CodeTable::Slot& slot = table.slots[i & mask];
    if (slot.generation != table.generation) return slot;
  }
}

void Take(CodeTable& table, CodeTable::Slot& slot, std::uint32_t home, const unsigned char* key,
          std::size_t length, std::int64_t line) {
  slot.generation = table.generation;
  slot.home = home;
  slot.line = line;
  slot.length = static_cast<std::uint8_t>(length);
  std::memcpy(slot.code, key, sizeof slot.code);
}

// Doubles the span: the codes are moved aside, and put back each from its home in the
// doubled span under a new generation (the old slots are then free).
void DoubleSpan(CodeTable& table) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < table.span; ++i) {
    const CodeTable::Slot& slot = table.slots[i];
    if (slot.generation != table.generation) continue;
    CodeTable::Moving& moving = table.moving[n++];
    moving.home = slot.home;
    moving.line = slot.line;
    moving.length = slot.length;
    std::memcpy(moving.code, slot.code, sizeof moving.code);
  }
  ++table.generation;
  table.span *= 2;
  for (std::size_t k = 0; k < n; ++k) {
    const CodeTable::Moving& moving = table.moving[k];
    Take(table, FreeSlot(table, moving.home), moving.home, moving.code, moving.length, moving.line);
  }
}

}  // namespace

std::int64_t SeenCode(CodeTable& table, std::string_view code, std::int64_t line) {
  // The code's bytes as a key of 9 zero-filled bytes: hashed and compared as a whole.
  const std::size_t size = code.size();
  unsigned char key[sizeof(CodeTable::Slot::code)] = {};
  for (std::size_t i = 0; i < size && i < sizeof key; ++i) {
    key[i] = static_cast<unsigned char>(code[i]);
  }
  std::size_t kept = size < sizeof key ? size : sizeof key;
  std::uint32_t home = HomeOf(key, kept);
  std::size_t mask = table.span - 1;
  for (std::size_t i = home;; ++i) {
    CodeTable::Slot& slot = table.slots[i & mask];
    if (slot.generation != table.generation) break;
    // A code longer than the slot keeps never matches, as its bytes are not all kept.
    if (slot.home == home && slot.length == size &&
        std::memcmp(slot.code, key, sizeof slot.code) == 0) {
      return slot.line;
    }
  }
  if (table.count == kCodeTableCapacity) {
    table.full = true;
    return 0;
  }
  if (4 * (table.count + 1) > table.span && table.span < kCodeTableSlots) DoubleSpan(table);
  Take(table, FreeSlot(table, home), home, key, kept, line);
  ++table.count;
  return 0;
}
