/*
 * The functions here take an editor's UTF-8 text and answer in UTF-8, but the parsing between is
 * done on a Shift-JIS copy that Convert makes anew on each call, so nothing is shared from one
 * call to the next. Checking feeds that copy and its conversion faults to a checker through
 * ConvertedSource and gathers the report in Collector; hovering, outlining and guessing walk its
 * lines with ForEachLine. FixFor stands apart: it works on the code points of one UTF-8 line,
 * guided by a finding made earlier. Lines and columns count from 1, columns in characters, and an
 * end column is exclusive.
 */
#include "lsp/source_facts.h"

#include <cstring>
#include <memory>

#include "aliaschk/alias_check.h"
#include "checker/core.h"
#include "checker/line_source.h"
#include "checker/message.h"
#include "common/texts.h"
#include "formats/alias_source.h"
#include "formats/route_source.h"
#include "routechk/route_check.h"
#include "text/line_reader.h"
#include "text/numbers.h"
#include "text/routines.h"
#include "text/utf8.h"
#include "text/utf8_source.h"

namespace {

// The editor's text as the compiler reads its Shift-JIS form: each character
// converted, 〓 where one has no Shift-JIS form, with the faults of the conversion kept
// for the findings the checker core reports on them. One character stays one
// character, so a column counts the same in both texts.
struct ConvertedText {
  std::string shift_jis;
  // In text order, which ConvertedSource::TakeFault relies on.
  std::vector<SourceFault> faults;
};

// The text goes through the converter's raw buffer piece by piece, with ASCII runs copied past it.
// Output and faults are gathered as they come, and a finishing call after the loop deals with
// whatever the converter still holds.
ConvertedText Convert(std::string_view utf8) {
  ConvertedText out;
  auto conversion = std::make_unique<SourceConversion>();
  SourceConversion& source = *conversion;
  source.bytes = SourceBytes::kUtf8;
  source.utf8 = true;
  out.shift_jis.reserve(utf8.size());
  unsigned char block[2 * kSourceBlockSize];
  std::size_t next = 0;
  auto drain = [&] {
    SourceFault fault;
    while (TakeSourceFault(source, INT64_MAX, &fault)) out.faults.push_back(fault);
  };
  for (;;) {
    // Raw bytes are refilled only when the last ones are used up; otherwise the pass goes straight
    // to decoding the rest. Ending is tested here too, so no loaded byte is left undecoded.
    if (source.raw_position == source.raw_count) {
      if (next == utf8.size()) break;
      // With bytes of an unfinished character carried over from the last block, the shortcut is
      // not open: the converter must see the next byte itself to complete or fault that character.
      if (source.state.carried == 0) {
        // A run of ASCII bytes converts to itself and meets no fault: it is taken
        // whole, the line count kept as the converter keeps it, so the faults of the
        // characters behind it stand on the same lines.
        std::size_t run = next;
        Utf8ToSjis& state = source.state;
        for (; run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80; ++run) {
          char c = utf8[run];
          // CR LF counts as one line end: in "a\r\nb\n" the CR adds one, the LF behind it adds
          // none, and the last LF adds one, two in all. The flag lives in the converter's state,
          // so a pair split between this loop and the converter is still counted once.
          if (c == '\r' || (c == '\n' && !state.after_cr)) ++state.line;
          state.after_cr = c == '\r';
        }
        if (run > next) {
          // The converter never sees these bytes, so its state is told here that the text has
          // begun.
          state.started = true;
          out.shift_jis.append(utf8.substr(next, run - next));
          next = run;
          if (next == utf8.size()) break;
        }
      }
      // The bytes up to the next ASCII byte (a block at most) go to the converter.
      std::size_t n = 0;
      // The first byte is taken even if it is ASCII, which happens when a character is carried
      // over; without that, n would stay 0 and the loop would not advance. A three-byte character
      // followed by "a" loads three bytes and leaves the "a" to the shortcut.
      while (n < kSourceBlockSize && next + n < utf8.size() &&
             (n == 0 || static_cast<unsigned char>(utf8[next + n]) >= 0x80)) {
        ++n;
      }
      std::memcpy(source.raw, utf8.data() + next, n);
      next += n;
      source.raw_position = 0;
      source.raw_count = static_cast<std::uint32_t>(n);
    }
    bool faulted = false;
    std::uint32_t n = DecodeSourceBytes(source, block, sizeof block, &faulted);
    out.shift_jis.append(reinterpret_cast<const char*>(block), n);
    // Draining straight after the block that raised the faults keeps them in order.
    if (faulted) drain();
  }
  // Marked before the finishing call, so that a character cut off by the end of the text is
  // treated as final. That call returns no fault flag, hence the unconditional drain after it.
  source.raw_ended = true;
  std::uint32_t n = FinishSourceBytes(source, block);
  out.shift_jis.append(reinterpret_cast<const char*>(block), n);
  drain();
  return out;
}

// The converted text as a checker's source: the lines of a span, the faults kept.
class ConvertedSource final : public LineSource {
 public:
  // Keeps a reference to the text and a span over its bytes, so the ConvertedText must outlive
  // this object and stay unchanged.
  explicit ConvertedSource(const ConvertedText& text) : text_(text), span_(text.shift_jis) {}

  bool AtEnd() override { return span_.AtEnd(); }
  std::string_view Read(ShortText& spill, LineFacts& facts) override {
    return span_.Read(spill, facts);
  }
  std::int64_t CountBytesFromEndMarker() override { return span_.CountBytesFromEndMarker(); }
  // The core reports faults of a source read as UTF-8 only; its note saying so is
  // left out of the report (CheckDocument ignores its code).
  bool ReadsUtf8() override { return true; }
  bool TakeFault(std::int64_t up_to_line, SourceFault* fault) override {
    if (next_ == text_.faults.size() || text_.faults[next_].line > up_to_line) return false;
    *fault = text_.faults[next_++];
    return true;
  }
  LineSource* OpenAhead() override { return span_.OpenAhead(); }
  void CloseAhead() override { span_.CloseAhead(); }

 private:
  const ConvertedText& text_;
  SpanLineSource span_;
  std::size_t next_ = 0;
};

void AppendUtf8(std::string& out, char32_t point) {
  unsigned char bytes[4];
  // The encoder fills the bytes while the arguments are evaluated, before append reads them, and
  // its result is their count.
  out.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(point, bytes));
}

// Appends to the caller's vector, which must outlive the sink.
class Collector final : public ReportSink {
 public:
  explicit Collector(std::vector<DocumentFinding>& findings) : findings_(findings) {}
  void Report(const Finding& finding) override {
    class Words final : public MessageOutput {
     public:
      void Put(std::string_view text) override { bytes.append(text); }
      std::string bytes;
    };
    // The message may arrive in several pieces. They are joined as Shift-JIS and converted once at
    // the end, so a two-byte character split between pieces would still come out whole.
    Words words;
    WriteMessage(finding, words);
    DocumentFinding out;
    out.code = finding.code;
    out.severity = finding.severity;
    out.line = finding.line;
    // The character column, not a byte column: it holds for the UTF-8 text as well.
    out.column = finding.char_column;
    out.end_column = finding.char_end;
    out.message = ShiftJisToUtf8(words.bytes);
    findings_.push_back(std::move(out));
  }

 private:
  std::vector<DocumentFinding>& findings_;
};

// Calls `each(number, line)` for every line of the converted text as the compiler
// reads it (from 1).
template <typename Each>
void ForEachLine(std::string_view shift_jis, Each each) {
  SpanLines lines{shift_jis, 0};
  ShortText line;
  LineFacts facts;
  for (std::int64_t number = 1; !AtEndOfText(lines); ++number) {
    ReadTextLine(lines, line, facts);
    // Returning false stops the walk. The line buffer is reused, so a callback must copy whatever
    // it wants to keep beyond its own call.
    if (!each(number, line)) return;
  }
}

void AppendShiftJis(std::string& out, std::string_view text) {
  out += ShiftJisToUtf8(text);
}

void AppendQuoted(std::string& out, std::string_view shift_jis) {
  AppendShiftJis(out, texts::kQuoteOpen);
  AppendShiftJis(out, shift_jis);
  AppendShiftJis(out, texts::kQuoteClose);
}

void AppendNumber(std::string& out, std::int64_t value) {
  out += std::to_string(value);
}

// The character that usually stands in for `point`, one with no Shift-JIS form (a
// no-break space, a bullet, an en dash), as the text library names it; 0 for none.
char32_t StandIn(char32_t point) {
  std::uint16_t code = ReplacementCode(point);
  if (code == 0) return 0;
  unsigned char bytes[2] = {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
  std::uint32_t used = 0;
  // A code below 0x100 is a single byte and is used as the code point; a larger one is split high
  // byte first, as 0x8145 into 0x81 and 0x45, and decoded.
  return code < 0x100 ? static_cast<char32_t>(code) : DecodeCp932(bytes, 2, &used);
}

// The code points of a UTF-8 line.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The mask keeps the lead byte's payload: five bits for a length of 2, four for 3, three for
    // 4. E3 81 82 gives 3, 1 and 2, joined six bits at a time into 0x3042. A stray continuation
    // byte becomes a point of its own, and a sequence cut off by the end of the line uses the
    // bytes there are.
    char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out.push_back(point);
    i += length;
  }
  return out;
}

std::string Utf8Of(const std::u32string& points) {
  std::string out;
  for (char32_t point : points) AppendUtf8(out, point);
  return out;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view text) {
  std::string out;
  // A two-byte character usually becomes three bytes in UTF-8. This is only a starting size; the
  // string grows if it needs more.
  out.reserve(text.size() * 3 / 2);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = ShiftJisCharLength(text, i);
    // A byte that starts no valid character becomes U+FFFD, and stepping over just that byte lets
    // decoding resume at the next one.
    if (length == 0) {
      AppendUtf8(out, 0xFFFD);
      ++i;
      continue;
    }
    std::uint32_t used = 0;
    AppendUtf8(out, DecodeCp932(reinterpret_cast<const unsigned char*>(text.data() + i),
                                static_cast<std::uint32_t>(length), &used));
    i += length;
  }
  return out;
}

std::string ShiftJisOf(std::string_view utf8_text, std::vector<std::int64_t>* faulty_lines) {
  ConvertedText text = Convert(utf8_text);
  faulty_lines->clear();
  for (const SourceFault& fault : text.faults) {
    // One entry per fault, without removing repeated lines. Look-alike faults do not make a line
    // faulty here.
    if (fault.fault != Utf8Fault::kLookAlike) faulty_lines->push_back(fault.line);
  }
  // A member of a local is not moved on return by itself; without the move the whole text would be
  // copied.
  return std::move(text.shift_jis);
}

SourceLanguage GuessLanguage(std::string_view utf8_text) {
  ConvertedText text = Convert(utf8_text);
  SourceLanguage language = SourceLanguage::kAlias;
  ForEachLine(text.shift_jis, [&](std::int64_t, const ShortText& line) {
    std::string_view rest = line.view();
    std::string_view token = NextToken(rest);
    // Blank lines decide nothing; the first line with a token settles the answer, and a text
    // without one stays alias.
    if (token.empty()) return true;
    char c = token[0];
    if (c == ';' || c == '#' || (c >= '0' && c <= '9')) language = SourceLanguage::kRoute;
    return false;
  });
  return language;
}

std::vector<DocumentFinding> CheckDocument(std::string_view utf8_text, SourceLanguage language) {
  ConvertedText text = Convert(utf8_text);
  ConvertedSource source(text);
  std::vector<DocumentFinding> findings;
  Collector sink(findings);
  FindingCodeSet ignored;
  ignored.Add(FindingCode::kReadAsUtf8);
  // Declared before the check that refers to it, so it outlives it. A fresh table per call keeps
  // one document's codes out of the next one's check.
  auto codes = std::make_unique<CodeTable>();
  if (language == SourceLanguage::kRoute) {
    RouteCheck check(*codes);
    CheckSource(source, check, sink, "routepak", ignored);
  } else {
    AliasCheck check(*codes);
    CheckSource(source, check, sink, "aliaspak", ignored);
  }
  return findings;
}

std::string DescribeLine(std::string_view utf8_text, SourceLanguage language, std::int64_t wanted) {
  ConvertedText text = Convert(utf8_text);
  std::string out;
  std::int64_t next_index = 1;  // the route data file's next index, as routepak counts
  bool first_break = true;
  ForEachLine(text.shift_jis, [&](std::int64_t number, const ShortText& line) {
    std::string_view rest = line.view();
    if (language == SourceLanguage::kAlias) {
      AliasRecord record;
      AliasLineTokens tokens;
      bool is_record = TakeAliasLine(rest, record, tokens);
      bool was_first_break = !is_record && first_break && !line.empty();
      if (!is_record && !line.empty()) first_break = false;
      if (number < wanted) return true;
      if (is_record) {
        AppendShiftJis(out, texts::kHoverAliasRecord);
        AppendQuoted(out, record.code.view());
        AppendShiftJis(out, texts::kHoverAliasName);
        AppendQuoted(out, record.name.view());
        AppendShiftJis(out, texts::kHoverKind);
        AppendNumber(out, record.kind);
        AppendShiftJis(out, texts::kHoverAliasNumber);
        AppendNumber(out, record.number);
      } else if (was_first_break) {
        AppendShiftJis(out, texts::kHoverSectionBreak);
      }
      return false;
    }
    ShortText first;
    first.Assign(NextToken(rest));
    RouteLineClass kind = ClassifyRouteLine(first);
    if (kind == RouteLineClass::kData) {
      RouteData data;
      TakeRouteData(first, rest, data);
      if (number == wanted && ValuesAppended(data.outcome) > 0) {
        AppendShiftJis(out, texts::kHoverRouteValues);
        AppendNumber(out, data.outcome == RouteDataOutcome::kZero ? 0 : data.value1.value);
        if (data.outcome == RouteDataOutcome::kTwo) {
          out += ", ";
          AppendNumber(out, data.value2.value);
        }
        AppendShiftJis(out, texts::kHoverValueIndex);
        AppendNumber(out, next_index);
        AppendShiftJis(out, texts::kHoverValueIndexEnd);
      }
      // Advanced after the text is built, so the hover shows the index of the line's first value.
      // If three lines append one, two and one values, they show 1, 2 and 4.
      next_index += ValuesAppended(data.outcome);
    } else if (kind == RouteLineClass::kEntry && number == wanted) {
      RouteEntry entry;
      RouteEntryTokens tokens;
      TakeRouteEntry(rest, entry, tokens);
      if (!entry.code.empty() && !entry.name.empty()) {
        AppendShiftJis(out, texts::kHoverRouteEntry);
        AppendQuoted(out, entry.code.view());
        AppendShiftJis(out, texts::kHoverRouteName);
        AppendQuoted(out, entry.name.view());
        AppendShiftJis(out, texts::kHoverKind);
        AppendNumber(out, entry.kind);
        AppendShiftJis(out, texts::kHoverStartIndex);
        // The index the next data value will get, which is where this route's values start.
        AppendNumber(out, next_index);
      }
    }
    return number < wanted;
  });
  return out;
}

std::vector<OutlineEntry> Outline(std::string_view utf8_text, SourceLanguage language) {
  ConvertedText text = Convert(utf8_text);
  std::vector<OutlineEntry> out;
  std::int64_t last = 0;
  if (language == SourceLanguage::kAlias) {
    OutlineEntry part{ShiftJisToUtf8(texts::kOutlineStationAliases), {}, 1, 1};
    ForEachLine(text.shift_jis, [&](std::int64_t number, const ShortText& line) {
      last = number;
      std::string_view rest = line.view();
      AliasRecord record;
      AliasLineTokens tokens;
      if (!TakeAliasLine(rest, record, tokens) && !line.empty() && out.empty()) {
        part.last = number - 1;
        out.push_back(part);
        part = {ShiftJisToUtf8(texts::kOutlineReadings), {}, number, number};
      }
      return true;
    });
    // An empty document has no last line, so its single part is held at 1 to 1.
    part.last = last < part.first ? part.first : last;
    out.push_back(part);
    if (out.front().last < out.front().first) out.erase(out.begin());
    return out;
  }
  ForEachLine(text.shift_jis, [&](std::int64_t number, const ShortText& line) {
    last = number;
    std::string_view rest = line.view();
    ShortText first;
    first.Assign(NextToken(rest));
    if (ClassifyRouteLine(first) != RouteLineClass::kEntry) return true;
    RouteEntry entry;
    RouteEntryTokens tokens;
    TakeRouteEntry(rest, entry, tokens);
    // An entry lacking its code or name opens no outline item, so its lines stay with the route
    // before it.
    if (entry.code.empty() || entry.name.empty()) return true;
    if (!out.empty()) out.back().last = number - 1;
    std::string detail = ShiftJisToUtf8(entry.name.view()) + " ";
    AppendShiftJis(detail, texts::kOutlineKind);
    AppendNumber(detail, entry.kind);
    out.push_back({ShiftJisToUtf8(entry.code.view()), detail, number, number});
    return true;
  });
  if (!out.empty()) out.back().last = last;
  return out;
}

// The fix is usable only when this returns true, as some fields may be set before a false. Equal
// start and end columns mean an insertion.
bool FixFor(const DocumentFinding& finding, std::string_view line_text, QuickFix* fix) {
  std::u32string points = CodePoints(line_text);
  auto in_range = [&](std::int64_t column, std::int64_t end) {
    // The end may lie one past the last character: in a line of 5, columns 3 to 6 cover the last
    // three. Passing this test makes the indexing by column - 1 below stay in bounds, with at
    // least one character covered.
    return column >= 1 && end > column && static_cast<std::size_t>(end - 1) <= points.size();
  };
  fix->line = finding.line;
  switch (finding.code) {
    case FindingCode::kGluedHeader: {
      // "#CODE": the header's "#" is its own token only with a blank behind it.
      std::size_t i = 0;
      while (i < points.size() && (points[i] == U' ' || points[i] == U'\t')) ++i;
      if (i + 1 >= points.size() || points[i] != U'#') return false;
      fix->title = ShiftJisToUtf8(texts::kFixBlankAfterHash);
      // Index i is column i + 1, so the place behind the "#" is i + 2: column 2 for "#CODE",
      // column 3 with one blank before it.
      fix->column = fix->end_column = static_cast<std::int64_t>(i) + 2;
      fix->text.assign(1, ' ');
      return true;
    }
    case FindingCode::kIdeographicBlank: {
      // The finding covers the token the blanks are inside: each of them half-width,
      // the token's other characters as they are.
      if (!in_range(finding.column, finding.end_column)) return false;
      std::u32string blanks;
      bool any = false;
      for (std::int64_t c = finding.column; c < finding.end_column; ++c) {
        char32_t point = points[static_cast<std::size_t>(c - 1)];
        any = any || point == 0x3000;
        blanks.push_back(point == 0x3000 ? U' ' : point);
      }
      if (!any) return false;
      fix->title = ShiftJisToUtf8(texts::kFixAsciiBlank);
      fix->column = finding.column;
      fix->end_column = finding.end_column;
      fix->text = Utf8Of(blanks);
      return true;
    }
    case FindingCode::kNoShiftJisChar: {
      // The first character of the line with no Shift-JIS form and a usual stand-in.
      for (std::size_t i = 0; i < points.size(); ++i) {
        char32_t look_alike = StandIn(points[i]);
        if (look_alike == 0) continue;
        fix->title = ShiftJisToUtf8(texts::kFixShiftJisChar);
        fix->column = static_cast<std::int64_t>(i) + 1;
        fix->end_column = fix->column + 1;
        fix->text = Utf8Of(std::u32string(1, look_alike));
        return true;
      }
      return false;
    }
    case FindingCode::kRouteNotClosed: {
      // Said on the next route's entry line (the 0 goes before it) or on the file's
      // last line (the 0 goes behind it).
      std::size_t i = 0;
      while (i < points.size() && (points[i] == U' ' || points[i] == U'\t')) ++i;
      bool entry = i < points.size() && points[i] == U'#';
      fix->title = ShiftJisToUtf8(texts::kFixClosingZero);
      // Before an entry the insertion is at column 1, ahead of any indentation, so the "#" keeps
      // its own. Otherwise it is behind the last character: column 8 for a line of 7.
      fix->column = fix->end_column = entry ? 1 : static_cast<std::int64_t>(points.size()) + 1;
      fix->text = entry ? "0\n" : "\n0";
      return true;
    }
    case FindingCode::kUnrecognisedLine:
    case FindingCode::kValueNotNumber:
    case FindingCode::kSecondNotNumber:
    case FindingCode::kKindOutOfRange:
    case FindingCode::kNumberOutOfRange:
    case FindingCode::kKindNotDigit: {
      // A number typed in full-width digits: the same digits, half-width.
      if (!in_range(finding.column, finding.end_column)) return false;
      std::u32string digits;
      for (std::int64_t c = finding.column; c < finding.end_column; ++c) {
        char32_t point = points[static_cast<std::size_t>(c - 1)];
        if (point >= 0xFF10 && point <= 0xFF19) {
          // Both digit ranges run in the same order, so U+FF15 lies 5 above U+FF10 and becomes
          // "5".
          digits.push_back(U'0' + (point - 0xFF10));
        } else if (point == 0xFF0D || point == 0xFF0B) {
          digits.push_back(point == 0xFF0D ? U'-' : U'+');
        } else {
          // A single other character, even a half-width digit, means no fix is offered.
          return false;
        }
      }
      fix->title = ShiftJisToUtf8(texts::kFixHalfWidthDigits);
      fix->column = finding.column;
      fix->end_column = finding.end_column;
      fix->text = Utf8Of(digits);
      return true;
    }
    default:
      return false;
  }
}
