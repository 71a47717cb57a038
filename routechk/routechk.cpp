#include "routechk/routechk.h"

#include <cstdint>
#include <string_view>

#include "checker/driver.h"
#include "checker/source_check.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/texts.h"
#include "formats/route_source.h"
#include "frame/prologue.h"
#include "frame/units.h"

namespace {

// Where each check stands, for the run-time error report ("0006:SSSS"). Sites 1 to 14
// are the checker driver's (CheckerSites).
constexpr std::uint16_t kUnit = unit::kRoutechk;
enum Site : std::uint16_t {
  kSiteAheadOpen = 15,
  kSiteAheadAtEnd = 16,
  kSiteAheadRead = 17,
  kSiteAheadClose = 18,
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

const ToolDescription kRoutechk{
    kUnit,
    texts::kRoutechkTitle,
    texts::kVersion,
    texts::kRoutechkUsage,
    texts::kRoutechkUsageEnglish,
    {texts::kInputFile, texts::kPleaseSpecify},
    {texts::kInputFile, texts::kNotFound},
    {},
};

bool IsDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

// The codes seen so far: one table for the process, too large for a run's stack, and
// emptied (in constant time) when a run starts. Initialised as constants (constinit):
// zero bytes no start-up code has to write.
constinit CodeTable gCodeStorage;

// What one run of routechk keeps besides the driver's state: the first token of the
// line at hand, the two counters routepak keeps, the codes seen, and what tells
// whether a route entry gets values of its own, so that the note saying it does not
// stands at the entry's own line: for a file on a disk a second reader that looks
// ahead of the line at hand; for a source read once (a pipe) the report held from
// the entry on until a value or the next entry decides (checker/source_check.h).
class RouteCheck final : public SourceLanguageCheck {
 public:
  explicit RouteCheck(CodeTable& codes) : codes_(codes) { ClearCodes(codes_); }

  void Start(std::string_view source, const SourceJudgement& judgement) override {
    one_pass_ = judgement.read_once;
    if (one_pass_) return;
    OpenTextForReading(ahead_, source);
    SetSourceBytes(ahead_, judgement.bytes);
    Check(kSiteAheadOpen);
  }

  // A comment line is dropped whole; every other line is read.
  std::size_t ReadExtent(const ShortText& line) override {
    ShortText rest = line;
    ShortText first;
    NextToken(rest, first);
    return ClassifyRouteLine(first) == RouteLineClass::kComment ? 0 : line.size();
  }

  // One line as routepak takes it: classified by the first byte of its first token.
  void CheckLine(std::int64_t number, const ShortText& line) override {
    line_number_ = number;
    if (waiting_) Decide(EffectOfRouteLine(line));
    bool empty_line = line.empty();
    // The tokens are views into the line, which stays as it is.
    std::string_view rest = line.view();
    token_.Assign(NextToken(rest));
    switch (ClassifyRouteLine(token_)) {
      case RouteLineClass::kComment:
        break;
      case RouteLineClass::kEntry:
        CheckEntry(rest);
        break;
      case RouteLineClass::kData:
        CheckData(rest);
        break;
      case RouteLineClass::kUnrecognised:
        if (!empty_line) CheckUnrecognised();
        break;
    }
  }

  void Finish() override {
    if (one_pass_) {
      if (waiting_) Decide(RouteLineEffect::kNothing, true);
      return;
    }
    CloseText(ahead_);
    Check(kSiteAheadClose);
  }

 private:
  enum class Ahead : std::uint8_t { kValues, kNextEntry, kEnd };

  // What follows the route entry on line line_number_ before any other route entry:
  // values, the next route entry, or the end of the source. The reader ahead only
  // moves forward, so the whole run reads the source once more at most.
  Ahead LookAhead() {
    for (;;) {
      bool at_end = AtEndOfText(ahead_);
      Check(kSiteAheadAtEnd);
      if (at_end) return Ahead::kEnd;
      ReadTextLine(ahead_, ahead_line_);
      Check(kSiteAheadRead);
      ++ahead_number_;
      if (ahead_number_ <= line_number_) continue;  // the line at hand and those before
      switch (EffectOfRouteLine(ahead_line_)) {
        case RouteLineEffect::kValues:
          return Ahead::kValues;
        case RouteLineEffect::kEntry:
          return Ahead::kNextEntry;
        case RouteLineEffect::kNothing:
          break;
      }
    }
  }

  // The note for a route entry that gets no value of its own: its start index is the
  // next entry's, or (the last entry) one past the last value.
  void NoteWithoutValues(const ShortString<kRouteCodeCapacity>& code) {
    if (one_pass_) {
      // Decided by the lines to come; until then the report is held.
      waiting_ = true;
      waiting_line_ = line_number_;
      waiting_code_ = code;
      HoldReport();
      return;
    }
    Ahead ahead = LookAhead();
    if (ahead == Ahead::kValues) return;
    WriteNoteWithoutValues(line_number_, code, ahead == Ahead::kEnd);
  }

  void WriteNoteWithoutValues(std::int64_t line, const ShortString<kRouteCodeCapacity>& code,
                              bool last) {
    BeginNote(line);
    Say(texts::kRouteCode);
    SayQuoted(code.view());
    Say(last ? texts::kNoValuesLast : texts::kNoValues);
    SayNumber(next_index_);
    Say(last ? texts::kNoValuesLastEnd : texts::kNoValuesEnd);
    EndMessage();
  }

  // One pass: the line at hand (or the end, `at_end`) decides the held entry's note.
  // The note goes in front of the lines held behind it (where they fit the room).
  void Decide(RouteLineEffect effect, bool at_end = false) {
    if (effect == RouteLineEffect::kNothing && !at_end) return;
    waiting_ = false;
    if (effect != RouteLineEffect::kValues) {
      StopHolding();
      WriteNoteWithoutValues(waiting_line_, waiting_code_, at_end);
    }
    ReleaseReport();
  }

  void CheckUnrecognised() {
    BeginFinding(line_number_);
    if (token_.empty()) {
      Say(texts::kOnlyBlanks);
      Say(texts::kRouteIgnored);
      Say(texts::kOnlyBlanksFix);
      EndMessage();
      return;
    }
    unsigned char first = token_.At(1);
    unsigned char second = token_.size() >= 2 ? token_.At(2) : 0;
    SayQuoted(token_.view());
    if (first == 0x82 && second >= 0x4F && second <= 0x58) {
      Say(texts::kFullWidthDigit);  // "０" to "９"
    } else if (first == '+' || first == '-') {
      Say(texts::kSign);
    } else if (first == '$') {
      Say(texts::kDollar);
    } else if (first == 0x81 && (second == 0x94 || second == 0x47)) {
      Say(texts::kFullWidthMark);  // "＃" or "；"
    } else {
      Say(texts::kUnknownStart);
    }
    Say(texts::kRouteIgnored);
    EndMessage();
  }

  void SayCodeAndName(const ShortText& code_token, const RouteEntry& entry) {
    Say(texts::kRouteCodeIs);
    SayKept(code_token.view(), kRouteCodeCapacity);
    Say(texts::kRouteNameIs);
    SayQuoted(entry.name.view());
    Say(texts::kBecomes);
  }

  void CheckEntry(std::string_view& rest) {
    RouteEntry entry;
    RouteEntryTokens tokens;
    TakeRouteEntry(rest, entry, tokens);
    bool written = !entry.code.empty() && !entry.name.empty();
    if (token_.size() > 1) {
      BeginFinding(line_number_);
      Say(texts::kGlued);
      SayQuoted(token_.view());
      Say(texts::kGluedDropped);
      if (written) {
        SayCodeAndName(tokens.code, entry);
      } else {
        Say(texts::kGluedLost);
      }
      Say(texts::kGluedFix);
      EndMessage();
    } else if (!written) {
      BeginFinding(line_number_);
      Say(entry.code.empty() ? texts::kNoCodeNoName : texts::kNoName);
      Say(texts::kRouteIgnored);
      Say(texts::kEntryFix);
      EndMessage();
    }
    if (!written) return;

    if (tokens.code.size() > kRouteCodeCapacity) {
      BeginFinding(line_number_);
      Say(texts::kRouteCode);
      SayQuoted(tokens.code.view());
      Say(texts::kOver9);
      SayNumber(static_cast<std::int64_t>(tokens.code.size()));
      Say(texts::kBytesClose);
      Say(texts::kKeep9Written);
      SayKept(tokens.code.view(), kRouteCodeCapacity);
      Say(texts::kBecomes);
      EndMessage();
    }
    if (tokens.name.size() > kRouteNameCapacity) {
      BeginFinding(line_number_);
      Say(texts::kRouteName);
      SayQuoted(tokens.name.view());
      Say(texts::kOver14);
      SayNumber(static_cast<std::int64_t>(tokens.name.size()));
      Say(texts::kBytesClose);
      Say(entry.name.size() < kRouteNameCapacity ? texts::kKeep13Written : texts::kKeep14Written);
      SayQuoted(entry.name.view());
      Say(texts::kBecomes);
      EndMessage();
    }
    if (!tokens.kind.empty() && !(tokens.kind.size() == 1 && IsDigit(tokens.kind.At(1)))) {
      BeginFinding(line_number_);
      Say(texts::kKind);
      SayQuoted(tokens.kind.view());
      Say(texts::kKindNotDigit);
      SayNumber(entry.kind);
      Say(texts::kAsWritten);
      Say(texts::kKindFix);
      EndMessage();
    }
    ShortText extra;
    extra.Assign(NextToken(rest));
    if (!extra.empty()) {
      BeginFinding(line_number_);
      Say(texts::kAfterKind);
      SayQuoted(extra.view());
      Say(texts::kIgnoredFrom);
      EndMessage();
    }
    if (next_index_ > kLargestStartIndex) {
      BeginFinding(line_number_);
      Say(texts::kStartIndex);
      SayNumber(next_index_);
      Say(texts::kStartIndexEnd);
      EndMessage();
    }
    bool was_full = codes_full_;
    std::int64_t earlier = SeenCode(codes_, entry.code.view(), line_number_, codes_full_);
    if (earlier != 0) {
      BeginFinding(line_number_);
      Say(texts::kRouteCode);
      SayQuoted(entry.code.view());
      Say(texts::kSameAsLine);
      SayNumber(earlier);
      Say(texts::kSameRoute);
      EndMessage();
    } else if (codes_full_ && !was_full) {
      BeginNote(line_number_);
      Say(texts::kCodesNotChecked);
      EndMessage();
    }
    NoteWithoutValues(entry.code);
  }

  // The start of "値「70000」は 16 ビットに収まらず、4464 として書き込まれます。" and the like.
  void SayWrapped(std::string_view what, const ShortText& token) {
    Say(what);
    SayQuoted(token.view());
    Say(texts::kWrapsTo);
  }

  void CheckData(std::string_view& rest) {
    RouteData data;
    TakeRouteData(token_, rest, data);
    next_index_ += ValuesAppended(data.outcome);
    ShortText extra;
    if (data.outcome == RouteDataOutcome::kZero) {
      extra.Assign(NextToken(rest));
      if (!extra.empty()) {
        BeginFinding(line_number_);
        Say(texts::kZeroRest);
        SayQuoted(extra.view());
        Say(texts::kZeroRestEnd);
        EndMessage();
      }
      return;
    }

    const ParsedInteger& first = data.value1;
    if (first.position != 0) {
      BeginFinding(line_number_);
      Say(texts::kValue);
      SayQuoted(token_.view());
      Say(texts::kNoNumberLine);
      EndMessage();
      return;
    }
    if (first.written != first.value) {
      BeginFinding(line_number_);
      SayWrapped(texts::kValue, token_);
      SayNumber(first.value);
      Say(first.value > 0 ? texts::kAsWritten : texts::kWrappedIgnored);
      Say(texts::kValueFix);
      EndMessage();
    } else if (first.value == 0) {
      BeginFinding(line_number_);
      Say(texts::kFirstZero);
      EndMessage();
    }
    if (first.value <= 0) return;

    const ParsedInteger& second = data.value2;
    if (data.second.empty()) {
      // One value, as written.
    } else if (second.position != 0) {
      BeginFinding(line_number_);
      Say(texts::kSecondValue);
      SayQuoted(data.second.view());
      Say(texts::kNoNumberSecond);
      SayNumber(first.value);
      Say(texts::kOnlyFirst);
      EndMessage();
    } else if (second.written != second.value) {
      BeginFinding(line_number_);
      SayWrapped(texts::kSecondValue, data.second);
      if (second.value > 0) {
        SayNumber(second.value);
        Say(texts::kAsWritten);
      } else if (second.value == 0) {
        Say(texts::kWrappedZero);
        SayNumber(first.value);
        Say(texts::kOnlyFirst);
      } else {
        SayNumber(second.value);
        Say(texts::kWrappedIgnored);
      }
      Say(texts::kValueFix);
      EndMessage();
    } else if (second.value == 0) {
      BeginFinding(line_number_);
      Say(texts::kSecondZero);
      SayNumber(first.value);
      Say(texts::kOnlyFirst);
      EndMessage();
    } else if (second.value < 0) {
      BeginFinding(line_number_);
      Say(texts::kSecondValue);
      SayQuoted(data.second.view());
      Say(texts::kNegativeSecond);
      Say(texts::kValueFix);
      EndMessage();
    }
    if (data.outcome == RouteDataOutcome::kIgnored) return;
    extra.Assign(NextToken(rest));
    if (!extra.empty()) {
      BeginFinding(line_number_);
      Say(texts::kThirdValue);
      SayQuoted(extra.view());
      Say(texts::kThirdValueEnd);
      EndMessage();
    }
  }

  CodeTable& codes_;
  bool codes_full_ = false;
  ShortText token_;
  std::int64_t line_number_ = 0;
  std::int64_t next_index_ = 1;
  TextStream ahead_;
  ShortText ahead_line_;
  std::int64_t ahead_number_ = 0;  // lines the reader ahead has read
  bool one_pass_ = false;          // the source is read once: no reader ahead
  bool waiting_ = false;           // an entry's note waits for the lines behind it
  std::int64_t waiting_line_ = 0;
  ShortString<kRouteCodeCapacity> waiting_code_;
};

}  // namespace

void RunRoutechk() {
  RouteCheck check(gCodeStorage);
  RunChecker(kRoutechk, CheckerSites{}, "routepak", check);
}
