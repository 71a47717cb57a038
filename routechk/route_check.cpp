/*
 * Follows a route source line by line as routepak would take it and words a finding wherever the
 * result differs from what is written. Start comes first, then ReadExtent and CheckLine in turn
 * for each line, then Finish; ReadExtent leaves the first token, the rest of the line and its
 * class in members that CheckLine relies on. Entry lines open a new route and data lines advance
 * the value counters, so each entry can be judged against the values behind it. Whether an entry
 * has values at all is settled either by a second reader running ahead or by holding the report
 * back.
 */
#include "routechk/route_check.h"

#include "common/texts.h"
#include "text/routines.h"

namespace {

bool IsDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

}  // namespace

void RouteCheck::Start(LineSource& source, FindingWriter& findings) {
  source_ = &source;
  out_ = &findings;
  ahead_ = source.OpenAhead();
  one_pass_ = ahead_ == nullptr;
}

std::size_t RouteCheck::ReadExtent(std::string_view line) {
  // The tokens are views into the line, which stays as it is until CheckLine is done.
  rest_ = line;
  token_.Assign(NextToken(rest_));
  class_ = ClassifyRouteLine(token_);
  return class_ == RouteLineClass::kComment ? 0 : line.size();
}

void RouteCheck::CheckLine(std::int64_t number, std::string_view line) {
  line_number_ = number;
  // Settled before the line is checked: if this line is an entry itself, CheckEntry will store its
  // own line and code over the ones still waiting.
  if (waiting_) Decide(EffectOfRouteLine(line));
  bool empty_line = line.empty();
  std::string_view& rest = rest_;
  switch (class_) {
    case RouteLineClass::kComment:
      break;
    case RouteLineClass::kEntry:
      CheckEntry(rest);
      break;
    case RouteLineClass::kData:
      CheckData(rest);
      break;
    case RouteLineClass::kUnrecognised:
      // An empty line passes in silence, but a line of blanks only is reported.
      if (!empty_line) CheckUnrecognised();
      break;
  }
}

// Silent before the first entry, for a route without values (NoteWithoutValues covers that one)
// and when the last line that appended values was the closing 0.
void RouteCheck::CheckClosed(std::int64_t line, bool last) {
  if (!seen_entry_ || route_values_ == 0 || closed_) return;
  out_->BeginFinding(FindingCode::kRouteNotClosed, line);
  out_->Say(texts::kRouteCode);
  out_->SayQuoted(entry_code_.view());
  out_->Say(texts::kUnclosedAt);
  out_->SayNumber(entry_line_);
  out_->Say(last ? texts::kUnclosedLast : texts::kUnclosedNext);
  out_->EndMessage();
}

void RouteCheck::Finish() {
  CheckClosed(line_number_, true);
  if (one_pass_) {
    // An entry still waiting here is the last one of the source. It has no values, so CheckClosed
    // has said nothing about it.
    if (waiting_) Decide(RouteLineEffect::kNothing, true);
    return;
  }
  source_->CloseAhead();
}

RouteCheck::Ahead RouteCheck::LookAhead() {
  // The line at hand and those before it are passed unread.
  while (ahead_number_ < line_number_) {
    if (ahead_->AtEnd()) return Ahead::kEnd;
    std::int64_t passed = ahead_->Skip(line_number_ - ahead_number_);
    if (passed == 0) {
      ahead_->Read(ahead_spill_, ahead_facts_);
      passed = 1;
    }
    ahead_number_ += passed;
  }
  for (;;) {
    // Only a value or another complete entry ends the search; comments and ignored lines between
    // them decide nothing.
    if (ahead_->AtEnd()) return Ahead::kEnd;
    std::string_view line = ahead_->Read(ahead_spill_, ahead_facts_);
    ++ahead_number_;
    switch (EffectOfRouteLine(line)) {
      case RouteLineEffect::kValues:
        return Ahead::kValues;
      case RouteLineEffect::kEntry:
        return Ahead::kNextEntry;
      case RouteLineEffect::kNothing:
        break;
    }
  }
}

void RouteCheck::NoteWithoutValues(const ShortString<kRouteCodeCapacity>& code) {
  if (one_pass_) {
    // Decided by the lines to come; until then the report is held.
    waiting_ = true;
    waiting_line_ = line_number_;
    waiting_code_ = code;
    out_->Defer();
    return;
  }
  // With a reader ahead the answer is known at once, so the note is written while the entry's line
  // is still at hand and nothing is held.
  Ahead ahead = LookAhead();
  if (ahead == Ahead::kValues) return;
  WriteNoteWithoutValues(line_number_, code, ahead == Ahead::kEnd);
}

void RouteCheck::WriteNoteWithoutValues(std::int64_t line,
                                        const ShortString<kRouteCodeCapacity>& code, bool last) {
  out_->BeginFinding(FindingCode::kRouteWithoutValues, line);
  out_->Say(texts::kRouteCode);
  out_->SayQuoted(code.view());
  out_->Say(last ? texts::kNoValuesLast : texts::kNoValues);
  // Right in the one-pass case too, though the note is written later: it is written only when no
  // value came since the entry, so the counter has not moved. After five values it is 6.
  out_->SayNumber(next_index_);
  out_->Say(last ? texts::kNoValuesLastEnd : texts::kNoValuesEnd);
  out_->EndMessage();
}

void RouteCheck::Decide(RouteLineEffect effect, bool at_end) {
  // A line with no effect leaves the entry waiting, and the report stays held.
  if (effect == RouteLineEffect::kNothing && !at_end) return;
  waiting_ = false;
  if (effect != RouteLineEffect::kValues) {
    // The order matters: holding stops first, so that the note itself is not held, and Release
    // lets the held findings out behind it. When values came, Release runs alone and no note is
    // written.
    out_->StopDeferring();
    WriteNoteWithoutValues(waiting_line_, waiting_code_, at_end);
  }
  out_->Release();
}

void RouteCheck::CheckUnrecognised() {
  out_->BeginFinding(token_.empty() ? FindingCode::kOnlyBlanks : FindingCode::kUnrecognisedLine,
                     line_number_);
  out_->AtToken(1);
  if (token_.empty()) {
    out_->Say(texts::kOnlyBlanks);
    out_->Say(texts::kRouteIgnored);
    out_->Say(texts::kOnlyBlanksFix);
    out_->EndMessage();
    return;
  }
  unsigned char first = token_.At(1);
  // 0 for a token of one byte, so that none of the two-byte marks below can match.
  unsigned char second = token_.size() >= 2 ? token_.At(2) : 0;
  out_->SayQuoted(token_.view());
  // What the line is not, what routepak does with it, then what to write instead.
  std::string_view fix;
  if (first == 0x82 && second >= 0x4F && second <= 0x58) {
    out_->Say(texts::kFullWidthDigit);  // "０" to "９"
    fix = texts::kFullWidthDigitFix;
  } else if (first == '+' || first == '-') {
    out_->Say(texts::kSign);
    fix = texts::kSignFix;
  } else if (first == '$') {
    out_->Say(texts::kDollar);
    fix = texts::kDollarFix;
  } else if (first == 0x81 && (second == 0x94 || second == 0x47)) {
    out_->Say(texts::kFullWidthMark);  // "＃" or "；"
    fix = texts::kFullWidthMarkFix;
  } else {
    out_->Say(texts::kUnknownStart);
  }
  out_->Say(texts::kRouteIgnored);
  if (!fix.empty()) out_->Say(fix);
  out_->EndMessage();
}

// Adds to a message that CheckEntry has begun and will also end.
void RouteCheck::SayCodeAndName(const ShortText& code_token, const RouteEntry& entry) {
  out_->Say(texts::kRouteCodeIs);
  out_->SayKept(code_token.view(), kRouteCodeCapacity);
  out_->Say(texts::kRouteNameIs);
  out_->SayQuoted(entry.name.view());
  out_->Say(texts::kBecomes);
}

void RouteCheck::CheckEntry(std::string_view& rest) {
  RouteEntry entry;
  RouteEntryTokens tokens;
  TakeRouteEntry(rest, entry, tokens);
  // An entry counts only with both a code and a name; the kind may be missing.
  bool written = !entry.code.empty() && !entry.name.empty();
  // Text glued to the "#" belongs to the first token and is not among the tokens taken from
  // `rest`. In "#10 ABC X" the "10" is lost, "ABC" becomes the code and "X" the name.
  if (token_.size() > 1) {
    out_->BeginFinding(FindingCode::kGluedHeader, line_number_);
    out_->AtToken(1);
    out_->Say(texts::kGlued);
    out_->SayQuoted(token_.view());
    out_->Say(texts::kGluedDropped);
    if (written) {
      SayCodeAndName(tokens.code, entry);
    } else {
      out_->Say(texts::kGluedLost);
    }
    out_->Say(texts::kGluedFix);
    out_->EndMessage();
  } else if (!written) {
    out_->BeginFinding(FindingCode::kIncompleteHeader, line_number_);
    out_->Say(entry.code.empty() ? texts::kNoCodeNoName : texts::kNoName);
    out_->Say(texts::kRouteIgnored);
    out_->Say(texts::kEntryFix);
    out_->EndMessage();
  }
  // An incomplete entry changes no state, so values behind it still count towards the route before
  // it.
  if (!written) return;
  // Must run before the fields below are overwritten: it reports the code, line and values of the
  // previous route.
  CheckClosed(line_number_, false);
  seen_entry_ = true;
  entry_line_ = line_number_;
  entry_code_ = entry.code;
  route_values_ = 0;
  closed_ = false;

  // The tokens are measured as written, since the fields in `entry` are already cut to their
  // capacity.
  CheckOverCapacity(*out_, line_number_, tokens.code.view(), kRouteCodeCapacity,
                    {FindingCode::kRouteCodeTooLong, 2, texts::kRouteCode, texts::kOver9, texts::kKeep9Written});
  // routepak drops a character cut in two at the end of the name.
  CheckOverCapacity(
      *out_, line_number_, tokens.name.view(), kRouteNameCapacity,
      {FindingCode::kRouteNameTooLong, 3, texts::kRouteName, texts::kOver14,
       entry.name.size() < kRouteNameCapacity ? texts::kKeep13Written : texts::kKeep14Written},
      KeptShown::kWhole, entry.name.view());
  // Anything but a single digit is reported with the number it turns into. That number comes from
  // the first byte less 0x30, so "12" gives 1 and "A" gives 17.
  if (!tokens.kind.empty() && !(tokens.kind.size() == 1 && IsDigit(tokens.kind.At(1)))) {
    out_->BeginFinding(FindingCode::kKindNotDigit, line_number_);
    out_->AtToken(4);
    out_->Say(texts::kKind);
    out_->SayQuoted(tokens.kind.view());
    out_->Say(texts::kKindNotDigit);
    out_->SayNumber(entry.kind);
    out_->Say(texts::kAsWritten);
    out_->Say(texts::kKindFix);
    out_->EndMessage();
  }
  std::string_view extra = NextIgnoredToken(rest);  // a view into the line, which stays
  if (!extra.empty()) {
    out_->BeginFinding(FindingCode::kAfterKind, line_number_);
    out_->AtToken(5);
    out_->Say(texts::kAfterKind);
    out_->SayQuoted(extra);
    out_->Say(texts::kIgnoredFrom);
    out_->EndMessage();
  }
  if (next_index_ > kLargestStartIndex) {
    out_->BeginFinding(FindingCode::kStartIndexTooLarge, line_number_);
    out_->Say(texts::kStartIndex);
    out_->SayNumber(next_index_);
    out_->Say(texts::kStartIndexEnd);
    out_->EndMessage();
  }
  // The code is looked up as kept, not as written: two long codes that differ only behind the cut
  // are duplicates.
  CheckSeenBefore(*out_, FindingCode::kDuplicateRoute, 2, codes_, entry.code.view(), line_number_, texts::kRouteCode,
                  texts::kSameRoute);
  // Left out for a glued header, where the lost text has shifted the tokens and comparing code
  // with name would mislead.
  if (token_.size() == 1) {
    CheckSwapped(
        *out_, line_number_, tokens.code.view(), tokens.name.view(),
        {FindingCode::kRouteSwapped, texts::kRouteCode, texts::kRouteName, texts::kSwappedRoute});
  }
  // Comes last, so that in one pass the entry's other findings are out before the report is held.
  NoteWithoutValues(entry.code);
}

// Leaves the message open; the caller adds the wrapped number, what becomes of it and the end.
void RouteCheck::SayWrapped(std::string_view what, const ShortText& token) {
  out_->Say(what);
  out_->SayQuoted(token.view());
  out_->Say(texts::kWrapsTo);
}

void RouteCheck::CheckData(std::string_view& rest) {
  RouteData data;
  TakeRouteData(token_, rest, data);
  int appended = ValuesAppended(data.outcome);
  // Counted before any of the early returns below, so the index stays in step with routepak
  // whatever is reported. With the index at 5, "100 200" moves it to 7.
  next_index_ += appended;
  if (appended > 0 && !seen_entry_ && !before_first_said_) {
    before_first_said_ = true;
    out_->BeginFinding(FindingCode::kValuesBeforeRoute, line_number_);
    out_->Say(texts::kBeforeFirstRoute);
    out_->EndMessage();
  } else if (appended > 0 && seen_entry_) {
    route_values_ += appended;
    // The latest line that appended values decides: a value behind a 0 opens the route again,
    // while a line that appends nothing leaves this as it was.
    closed_ = data.outcome == RouteDataOutcome::kZero;
  }
  std::string_view extra;  // a view into the line, which stays
  if (data.outcome == RouteDataOutcome::kZero) {
    extra = NextIgnoredToken(rest);
    if (!extra.empty()) {
      out_->BeginFinding(FindingCode::kAfterZero, line_number_);
      out_->AtToken(2);
      out_->Say(texts::kZeroRest);
      out_->SayQuoted(extra);
      out_->Say(texts::kZeroRestEnd);
      out_->EndMessage();
    }
    return;
  }

  const ParsedInteger& first = data.value1;
  if (first.position != 0) {
    out_->BeginFinding(FindingCode::kValueNotNumber, line_number_);
    out_->AtToken(1);
    out_->Say(texts::kValue);
    out_->SayQuoted(token_.view());
    out_->Say(texts::kNoNumberLine);
    out_->EndMessage();
    return;
  }
  // The number did not fit 16 bits. 70000 becomes 4464 and is written; 40000 becomes -25536 and
  // 65536 becomes 0, and with either the line is ignored.
  if (first.written != first.value) {
    out_->BeginFinding(FindingCode::kFirstValueWraps, line_number_);
    out_->AtToken(1);
    SayWrapped(texts::kValue, token_);
    out_->SayNumber(first.value);
    out_->Say(first.value > 0 ? texts::kAsWritten : texts::kWrappedIgnored);
    out_->Say(texts::kValueFix);
    // The plain zero below is a token that reads as 0 but was not taken as the closing 0, which
    // has returned above.
    out_->EndMessage();
  } else if (first.value == 0) {
    out_->BeginFinding(FindingCode::kFirstValueZero, line_number_);
    out_->AtToken(1);
    out_->Say(texts::kFirstZero);
    out_->EndMessage();
  }
  // Without a positive first value nothing is written, so the second is not looked at.
  if (first.value <= 0) return;

  const ParsedInteger& second = data.value2;
  if (data.second.empty()) {
    // One value, as written.
  } else if (second.position != 0) {
    out_->BeginFinding(FindingCode::kSecondNotNumber, line_number_);
    out_->AtToken(2);
    out_->Say(texts::kSecondValue);
    out_->SayQuoted(data.second.view());
    out_->Say(texts::kNoNumberSecond);
    out_->SayNumber(first.value);
    out_->Say(texts::kOnlyFirst);
    // Wrapping is tested before zero and sign, so that 65536 is reported as wrapped to 0 and not
    // as a 0 the source holds.
    out_->EndMessage();
  } else if (second.written != second.value) {
    out_->BeginFinding(FindingCode::kSecondValueWraps, line_number_);
    out_->AtToken(2);
    SayWrapped(texts::kSecondValue, data.second);
    // The wrapped second value has three outcomes: above 0 it is written, at 0 only the first
    // value is, and below 0 the line is ignored.
    if (second.value > 0) {
      out_->SayNumber(second.value);
      out_->Say(texts::kAsWritten);
    } else if (second.value == 0) {
      out_->Say(texts::kWrappedZero);
      out_->SayNumber(first.value);
      out_->Say(texts::kOnlyFirst);
    } else {
      out_->SayNumber(second.value);
      out_->Say(texts::kWrappedIgnored);
    }
    out_->Say(texts::kValueFix);
    out_->EndMessage();
  } else if (second.value == 0) {
    out_->BeginFinding(FindingCode::kSecondValueZero, line_number_);
    out_->AtToken(2);
    out_->Say(texts::kSecondZero);
    out_->SayNumber(first.value);
    out_->Say(texts::kOnlyFirst);
    out_->EndMessage();
  } else if (second.value < 0) {
    out_->BeginFinding(FindingCode::kSecondNegative, line_number_);
    out_->AtToken(2);
    out_->Say(texts::kSecondValue);
    out_->SayQuoted(data.second.view());
    out_->Say(texts::kNegativeSecond);
    out_->Say(texts::kValueFix);
    out_->EndMessage();
  }
  // An ignored line gets no finding on a third value, as nothing of it is written.
  if (data.outcome == RouteDataOutcome::kIgnored) return;
  extra = NextIgnoredToken(rest);
  if (!extra.empty()) {
    out_->BeginFinding(FindingCode::kThirdValue, line_number_);
    out_->AtToken(3);
    out_->Say(texts::kThirdValue);
    out_->SayQuoted(extra);
    out_->Say(texts::kThirdValueEnd);
    out_->EndMessage();
  }
}
