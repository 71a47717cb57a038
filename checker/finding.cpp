/*
 * Builds one finding at a time in finding_: a Begin call resets it, At and the Say calls fill it,
 * and EndMessage drops it or hands it to the sink. SetLine has to come before At or AtToken, which
 * measure against line_.
 */
#include "checker/finding.h"

#include "text/bytes.h"
#include "text/routines.h"

namespace {

// The characters of Shift-JIS text `text` up to byte `end` (a lead byte with the byte
// behind it is one character).
std::int64_t CharactersBefore(std::string_view text, std::size_t end) {
  std::int64_t characters = 0;
  std::size_t i = 0;
  // An `end` inside a pair counts the whole pair; a lead byte that ends the text counts as one
  // character.
  while (i < end && i < text.size()) {
    bool pair = IsShiftJisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    i += pair ? 2 : 1;
    ++characters;
  }
  return characters;
}

}  // namespace

void FindingWriter::Begin(Severity severity, std::int64_t number, FindingUnit unit,
                          std::string_view file) {
  finding_ = Finding{};
  finding_.severity = severity;
  finding_.unit = unit;
  finding_.line = number;
  finding_.file = file;
}

void FindingWriter::BeginFinding(FindingCode code, std::int64_t line) {
  const FindingCodeInfo* info = FindFindingCode(code);
  Begin(info != nullptr ? info->severity : Severity::kWarning, line);
  // Set after Begin, which clears the whole finding, code included.
  finding_.code = code;
}

void FindingWriter::BeginFinding(FindingCode code, std::int64_t number, FindingUnit unit,
                                 std::string_view file) {
  const FindingCodeInfo* info = FindFindingCode(code);
  Begin(info != nullptr ? info->severity : Severity::kWarning, number, unit, file);
  finding_.code = code;
}

void FindingWriter::At(std::size_t from, std::size_t to) {
  // Behind one two-byte character, bytes [2, 3) give byte columns 3 to 4 but character columns 2
  // to 3.
  finding_.byte_column = static_cast<std::int64_t>(from) + 1;
  finding_.byte_end = static_cast<std::int64_t>(to) + 1;
  finding_.char_column = CharactersBefore(line_, from) + 1;
  finding_.char_end = CharactersBefore(line_, to) + 1;
}

void FindingWriter::AtToken(int index) {
  std::string_view rest = line_;
  std::string_view token;
  for (int i = 0; i < index; ++i) token = NextToken(rest);
  // The token views line_ itself, so the pointer difference below is its offset; an index of 0
  // also ends here.
  if (token.empty()) return;
  auto from = static_cast<std::size_t>(token.data() - line_.data());
  At(from, from + token.size());
}

void FindingWriter::Add(const MessagePiece& piece) {
  // No message has more pieces than the room (the longest, a long line's, has 11).
  if (finding_.piece_count < kMostMessagePieces) finding_.pieces[finding_.piece_count++] = piece;
}

void FindingWriter::EndMessage() {
  // A finding without a code can't be ignored.
  if (finding_.code != FindingCode::kUnassigned && ignored_.Has(finding_.code)) return;
  if (finding_.severity != Severity::kNote) ++findings_;
  sink_.Report(finding_);
}
