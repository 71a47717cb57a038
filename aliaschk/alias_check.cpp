/*
 * Checks an alias source line by line and reports what the compiler would silently cut, wrap,
 * ignore or take as a section break. ReadExtent must run before CheckLine for the same line: it
 * leaves the tokens, the record and the rest in members, and CheckLine works from these and not
 * from its own line argument. Start must come before both, as the findings go through the pointer
 * it sets.
 */
#include "aliaschk/alias_check.h"

#include "common/texts.h"
#include "text/routines.h"

void AliasCheck::Start(LineSource&, FindingWriter& findings) {
  out_ = &findings;
}

std::size_t AliasCheck::ReadExtent(std::string_view line) {
  // The rest is a view into the line, which stays as it is until CheckLine is done.
  rest_ = line;
  record_line_ = TakeAliasLine(rest_, record_, tokens_);
  // A break counts as read whole; for a record, a 40-byte line with 12 bytes left in rest_ gives
  // 28.
  if (!record_line_) return line.size();
  return line.size() - rest_.size();
}

void AliasCheck::CheckLine(std::int64_t number, std::string_view) {
  line_number_ = number;
  if (record_line_) {
    CheckRecord(tokens_, rest_);
  } else {
    CheckBreak(tokens_);
  }
}

inline void AliasCheck::CheckBreak(const AliasLineViews& tokens) {
  // Taken before section_ changes, since only the first break switches sections; later ones get
  // the no-effect wording.
  bool first_break = section_ == Section::kStationAliases;
  section_ = Section::kReadingEntries;
  if (first_break) {
    // From here a code is compared with reading entries only, so one also used by a station alias
    // is no duplicate.
    ClearCodes(codes_);
  }
  if (!tokens.code.empty()) {
    out_->BeginFinding(FindingCode::kSingleToken, line_number_);
    out_->AtToken(1);
    out_->SayQuoted(tokens.code);
    out_->Say(texts::kSingleToken);
    out_->Say(first_break ? texts::kBreakStarts : texts::kBreakNoEffect);
    out_->Say(texts::kSingleTokenFix);
    out_->EndMessage();
  } else if (first_break) {
    out_->BeginFinding(FindingCode::kReadingsFromHere, line_number_);
    out_->Say(texts::kReadingsFromHere);
    out_->EndMessage();
  } else {
    out_->BeginFinding(FindingCode::kLaterBreak, line_number_);
    out_->Say(texts::kLaterBreak);
    out_->EndMessage();
  }
}

inline void AliasCheck::CheckNumber(FindingCode code, int place, std::string_view what, std::string_view token,
                                    const ParsedInteger& parsed, std::int64_t low,
                                    std::int64_t high, std::string_view range,
                                    std::int64_t stored) {
  if (token.empty()) return;  // a missing token is 0, as the format has it
  // Both bounds are allowed: a kind of 255 passes, while 256 is reported with the value the record
  // holds.
  if (parsed.position == 0 && parsed.written >= low && parsed.written <= high) return;
  out_->BeginFinding(code, line_number_);
  out_->AtToken(place);
  out_->Say(what);
  out_->SayQuoted(token);
  if (parsed.position != 0) {
    out_->Say(texts::kNoNumberStored);
  } else {
    out_->Say(range);
    out_->SayNumber(stored);
    out_->Say(texts::kAsStored);
  }
  out_->EndMessage();
}

inline void AliasCheck::CheckRecord(const AliasLineViews& tokens, std::string_view& rest) {
  // Safe to index because a line without a code is a break and never gets here.
  if (tokens.code[0] == ';') {
    out_->BeginFinding(FindingCode::kCommentLine, line_number_);
    out_->AtToken(1);
    out_->Say(texts::kNoComments);
    out_->SayKept(tokens.code, kAliasCodeCapacity);
    out_->Say(texts::kNameIs);
    out_->SayKept(tokens.name, kAliasNameCapacity);
    out_->Say(texts::kBecomes);
    out_->EndMessage();
  }
  CheckOverCapacity(*out_, line_number_, tokens.code, kAliasCodeCapacity,
                    {FindingCode::kAliasCodeTooLong, 1, texts::kCode, texts::kOver9, texts::kKeep9Stored});
  CheckOverCapacity(*out_, line_number_, tokens.name, kAliasNameCapacity,
                    {FindingCode::kAliasNameTooLong, 2, texts::kName, texts::kOver14, texts::kKeep14Stored,
                     texts::kNameFix});
  CheckNumber(FindingCode::kKindOutOfRange, 3, texts::kKind, tokens.kind, tokens.kind_value, 0, 255, texts::kKindRange,
              record_.kind);
  CheckNumber(FindingCode::kNumberOutOfRange, 4, texts::kNumber, tokens.number, tokens.number_value, -32768, 32767,
              texts::kNumberRange, record_.number);
  // CheckNumber passes over empty tokens, so their absence is reported here, in one finding for
  // both.
  if (tokens.kind.empty() || tokens.number.empty()) {
    out_->BeginFinding(FindingCode::kNoKindOrNumber, line_number_);
    out_->Say(tokens.kind.empty() ? texts::kNoKindNoNumber : texts::kNoNumberToken);
    out_->EndMessage();
  }
  std::string_view extra = NextIgnoredToken(rest);  // a view into the line, which stays
  if (!extra.empty()) {
    out_->BeginFinding(FindingCode::kAfterNumber, line_number_);
    out_->AtToken(5);
    out_->Say(texts::kAfterNumber);
    out_->SayQuoted(extra);
    out_->Say(texts::kIgnoredFrom);
    out_->EndMessage();
  }
  bool station = section_ == Section::kStationAliases;
  // The stored code is looked up, not the token: codes that differ only behind their ninth byte
  // count as duplicates.
  CheckSeenBefore(*out_, FindingCode::kDuplicateAlias, 1, codes_, record_.code.view(), line_number_, texts::kCode,
                  station ? texts::kSameStation : texts::kSameReading);
  if (station) {
    // Equality, with the count going on afterwards, gives this finding once per run and not for
    // every further alias.
    if (station_alias_count_ == kMostStationAliases) {
      out_->BeginFinding(FindingCode::kTooManyStations, line_number_);
      out_->Say(texts::kTooManyStations);
      out_->EndMessage();
    }
    ++station_alias_count_;
  }
  CheckSwapped(*out_, line_number_, tokens.code, tokens.name,
               {FindingCode::kAliasSwapped, texts::kCode, texts::kName, texts::kSwappedAlias});
}
