#include "checker/text_report.h"

#include "common/errors.h"
#include "frame/run.h"
#include "text/bytes.h"
#include "text/numbers.h"
#include "text/routines.h"

namespace {

unsigned char ByteAt(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

std::string_view SeverityPrefix(Severity severity) {
  switch (severity) {
    case Severity::kWarning:
      return texts::kWarning;
    case Severity::kNote:
      return texts::kNote;
    case Severity::kError:
      return texts::kError;
  }
  return texts::kWarning;
}

}  // namespace

TextReport::TextReport(TextStream& stream, std::string_view source, CheckSite site,
                       TextReportStyle style)
    : stream_(stream), source_(source), site_(site), style_(style) {}

// Writes the kept lines, each run of host text or Shift-JIS text as what it is.
void TextReport::WriteHeld() {
  std::size_t from = 0;
  while (from < held_) {
    bool host = (held_host_[from / 8] >> (from % 8) & 1) != 0;
    std::size_t to = from + 1;
    while (to < held_ && ((held_host_[to / 8] >> (to % 8) & 1) != 0) == host) ++to;
    std::string_view piece(reinterpret_cast<const char*>(held_bytes_) + from, to - from);
    if (host) {
      WriteHostText(stream_, piece);
    } else {
      WriteText(stream_, piece);
    }
    from = to;
  }
  held_ = 0;
  CheckIo(site_);
}

// A piece of a report line: written, or kept while the report is held.
void TextReport::Out(std::string_view text, bool host) {
  if (holding_ && held_ + text.size() > kHeldCapacity) {
    WriteHeld();
    holding_ = false;
  }
  if (!holding_) {
    if (host) {
      WriteHostText(stream_, text);
    } else {
      WriteText(stream_, text);
    }
    return;
  }
  for (char c : text) {
    std::size_t at = held_++;
    held_bytes_[at] = static_cast<unsigned char>(c);
    auto bit = static_cast<std::uint8_t>(1u << (at % 8));
    held_host_[at / 8] =
        static_cast<std::uint8_t>(host ? held_host_[at / 8] | bit : held_host_[at / 8] & ~bit);
  }
}

// Source text with every byte that is no printable Shift-JIS character as <XX>: a lead
// byte cut off at its end is shown so, and never pairs with the text behind it.
void TextReport::OutShown(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char byte = ByteAt(text, i);
    std::size_t length = ShiftJisCharLength(text, i);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      char hex[4] = {'<', HexDigit(byte >> 4), HexDigit(byte), '>'};
      Out(std::string_view(hex, 4));
      ++i;
    } else {
      Out(text.substr(i, length));
      i += length;
    }
  }
}

void TextReport::OutQuoted(std::string_view text) {
  Out(texts::kQuoteOpen);
  OutShown(text);
  Out(texts::kQuoteClose);
}

void TextReport::Report(const Finding& finding) {
  if (finding.code == FindingCode::kUnassigned) {
    Out(SeverityPrefix(finding.severity));
  } else {
    // "[警告 R012] ": the code inside the brackets of the severity.
    Out(finding.severity == Severity::kNote ? texts::kNoteOpen : texts::kWarningOpen);
    Out(FindingCodeName(finding.code).view());
    Out(texts::kCodeClose);
  }
  Out(finding.file.empty() ? source_.view() : finding.file, true);
  Out(finding.unit == FindingUnit::kValue ? texts::kValueNo : texts::kLineNo);
  Out(FormatInteger(finding.line, 5).view());
  Out(style_.after_number);
  for (int i = 0; i < finding.piece_count; ++i) {
    const MessagePiece& piece = finding.pieces[i];
    switch (piece.kind) {
      case MessagePiece::Kind::kText:
        Out(piece.text);
        break;
      case MessagePiece::Kind::kNumber:
        Out(FormatInteger(piece.number, 0).view());
        break;
      case MessagePiece::Kind::kHex: {
        // The digits of the value, the leading zeros up to `digits` only.
        char hex[16];
        int n = 0;
        for (int shift = 60; shift >= 0; shift -= 4) {
          if (shift < 4 * piece.digits || (piece.number >> shift) != 0) {
            hex[n++] = HexDigit(static_cast<unsigned>(piece.number >> shift));
          }
        }
        Out(std::string_view(hex, static_cast<std::size_t>(n)));
        break;
      }
      case MessagePiece::Kind::kByte: {
        auto byte = static_cast<unsigned>(piece.number);
        const char shown[4] = {'<', HexDigit(byte >> 4), HexDigit(byte), '>'};
        Out(std::string_view(shown, 4));
        break;
      }
      case MessagePiece::Kind::kQuoted:
        OutQuoted(piece.text);
        break;
      case MessagePiece::Kind::kKept: {
        std::string_view token = piece.text;
        auto kept = static_cast<std::size_t>(piece.number);
        if (kept > token.size()) kept = token.size();
        if (kept >= 1 && IsLeadByteAt(token, kept) && kept < token.size()) {
          // 「東京」と「駅」の前半 1 バイト: the lead byte kept without its partner.
          OutQuoted(token.substr(0, kept - 1));
          Out(texts::kAnd);
          OutQuoted(token.substr(kept - 1, 2));
          Out(texts::kFirstHalfByte);
        } else {
          OutQuoted(token.substr(0, kept));
        }
        break;
      }
    }
  }
  Out(style_.closing);
  if (holding_) {
    Out("\r\n");
    return;
  }
  WriteLineEnd(stream_);
  CheckIo(site_);
}

void TextReport::Release() {
  if (held_ > 0) WriteHeld();
  holding_ = false;
}

int TextReport::Finish(std::int64_t findings, CheckSite site) {
  Release();
  WriteHostText(stream_, source_.view());
  if (findings == 0) {
    WriteText(stream_, texts::kNoFindings);
  } else {
    WriteText(stream_, texts::kFindingsAre);
    WriteText(stream_, FormatInteger(findings, 0).view());
    WriteText(stream_, texts::kFindingsEnd);
  }
  WriteLineEnd(stream_);
  CheckIo(site);
  return findings == 0 ? 0 : kExitFindings;
}
