#include "aliaschk/aliaschk.h"

#include <cstdint>
#include <string_view>

#include "checker/driver.h"
#include "checker/source_check.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/texts.h"
#include "formats/alias_record.h"
#include "formats/alias_source.h"
#include "frame/prologue.h"
#include "frame/units.h"

namespace {

// Where each check stands, for the run-time error report ("0007:SSSS"): sites 1 to 14,
// all of them the checker driver's (CheckerSites).
constexpr std::uint16_t kUnit = unit::kAliaschk;

const ToolDescription kAliaschk{
    kUnit,
    texts::kAliaschkTitle,
    texts::kVersion,
    texts::kAliaschkUsage,
    texts::kAliaschkUsageEnglish,
    {texts::kInputFile, texts::kPleaseSpecify},
    {{}, texts::kSpaceNotFound, true},
    {},
};

enum class Section : std::uint8_t { kStationAliases, kReadingEntries };

// The codes seen so far: one table for the process, too large for a run's stack, and
// emptied (in constant time) when a run starts and at the first section break.
// Initialised as constants (constinit): zero bytes no start-up code has to write.
constinit CodeTable gCodeStorage;

// What one run of aliaschk keeps besides the driver's state: the record aliaspak would
// write, the section and the station alias count, and the codes of the section.
class AliasCheck final : public SourceLanguageCheck {
 public:
  explicit AliasCheck(CodeTable& codes) : codes_(codes) { ClearCodes(codes_); }

  void Start(std::string_view, const SourceJudgement&) override {}

  // aliaspak reads a line's four tokens and drops the rest unread (the finding for
  // the tokens behind the number says so).
  std::size_t ReadExtent(const ShortText& line) override {
    ShortText rest = line;
    AliasRecord record;
    AliasLineTokens tokens;
    if (!TakeAliasLine(rest, record, tokens)) return line.size();
    return line.size() - rest.size();
  }

  // One line as aliaspak takes it: four tokens into one record, or a section break.
  void CheckLine(std::int64_t number, const ShortText& line) override {
    line_number_ = number;
    std::string_view rest = line.view();  // views into the line, which stays as it is
    AliasLineTokens tokens;
    if (TakeAliasLine(rest, record_, tokens)) {
      CheckRecord(tokens, rest);
    } else {
      CheckBreak(tokens);
    }
  }

  void Finish() override {}

 private:
  void CheckBreak(const AliasLineTokens& tokens) {
    bool first_break = section_ == Section::kStationAliases;
    section_ = Section::kReadingEntries;
    if (first_break) {
      ClearCodes(codes_);
      codes_full_ = false;
    }
    if (!tokens.code.empty()) {
      BeginFinding(line_number_);
      SayQuoted(tokens.code.view());
      Say(texts::kSingleToken);
      Say(first_break ? texts::kBreakStarts : texts::kBreakNoEffect);
      Say(texts::kSingleTokenFix);
      EndMessage();
    } else if (first_break) {
      BeginNote(line_number_);
      Say(texts::kReadingsFromHere);
      EndMessage();
    } else {
      BeginFinding(line_number_);
      Say(texts::kLaterBreak);
      EndMessage();
    }
  }

  // A kind or number token: no number, or a number that does not fit its field.
  void CheckNumber(std::string_view what, const ShortText& token, const ParsedInteger& parsed,
                   std::int64_t low, std::int64_t high, std::string_view range,
                   std::int64_t stored) {
    if (token.empty()) return;  // a missing token is 0, as the format has it
    if (parsed.position == 0 && parsed.written >= low && parsed.written <= high) return;
    BeginFinding(line_number_);
    Say(what);
    SayQuoted(token.view());
    if (parsed.position != 0) {
      Say(texts::kNoNumberStored);
    } else {
      Say(range);
      SayNumber(stored);
      Say(texts::kAsStored);
    }
    EndMessage();
  }

  void CheckRecord(const AliasLineTokens& tokens, std::string_view& rest) {
    if (tokens.code.At(1) == ';') {
      BeginFinding(line_number_);
      Say(texts::kNoComments);
      SayKept(tokens.code.view(), kAliasCodeCapacity);
      Say(texts::kNameIs);
      SayKept(tokens.name.view(), kAliasNameCapacity);
      Say(texts::kBecomes);
      EndMessage();
    }
    if (tokens.code.size() > kAliasCodeCapacity) {
      BeginFinding(line_number_);
      Say(texts::kCode);
      SayQuoted(tokens.code.view());
      Say(texts::kOver9);
      SayNumber(static_cast<std::int64_t>(tokens.code.size()));
      Say(texts::kBytesClose);
      Say(texts::kKeep9Stored);
      SayKept(tokens.code.view(), kAliasCodeCapacity);
      Say(texts::kBecomes);
      EndMessage();
    }
    if (tokens.name.size() > kAliasNameCapacity) {
      BeginFinding(line_number_);
      Say(texts::kName);
      SayQuoted(tokens.name.view());
      Say(texts::kOver14);
      SayNumber(static_cast<std::int64_t>(tokens.name.size()));
      Say(texts::kBytesClose);
      Say(texts::kKeep14Stored);
      SayKept(tokens.name.view(), kAliasNameCapacity);
      Say(texts::kBecomes);
      Say(texts::kNameFix);
      EndMessage();
    }
    CheckNumber(texts::kKind, tokens.kind, tokens.kind_value, 0, 255, texts::kKindRange,
                record_.kind);
    CheckNumber(texts::kNumber, tokens.number, tokens.number_value, -32768, 32767,
                texts::kNumberRange, record_.number);
    ShortText extra;
    extra.Assign(NextToken(rest));
    if (!extra.empty()) {
      BeginFinding(line_number_);
      Say(texts::kAfterNumber);
      SayQuoted(extra.view());
      Say(texts::kIgnoredFrom);
      EndMessage();
    }
    bool station = section_ == Section::kStationAliases;
    bool was_full = codes_full_;
    std::int64_t earlier = SeenCode(codes_, record_.code.view(), line_number_, codes_full_);
    if (earlier != 0) {
      BeginFinding(line_number_);
      Say(texts::kCode);
      SayQuoted(record_.code.view());
      Say(texts::kSameAsLine);
      SayNumber(earlier);
      Say(station ? texts::kSameStation : texts::kSameReading);
      EndMessage();
    } else if (codes_full_ && !was_full) {
      BeginNote(line_number_);
      Say(texts::kCodesNotChecked);
      EndMessage();
    }
    if (station) {
      if (station_alias_count_ == kMostStationAliases) {
        BeginFinding(line_number_);
        Say(texts::kTooManyStations);
        EndMessage();
      }
      ++station_alias_count_;
    }
  }

  CodeTable& codes_;
  bool codes_full_ = false;
  AliasRecord record_;
  Section section_ = Section::kStationAliases;
  std::int64_t station_alias_count_ = 0;
  std::int64_t line_number_ = 0;
};

}  // namespace

void RunAliaschk() {
  AliasCheck check(gCodeStorage);
  RunChecker(kAliaschk, CheckerSites{}, "aliaspak", check);
}
