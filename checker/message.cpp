#include "checker/message.h"

#include "common/texts.h"
#include "text/bytes.h"
#include "text/numbers.h"
#include "text/routines.h"

namespace {

// Source text with every byte that is no printable Shift-JIS character as <XX>: a lead
// byte cut off at its end is shown so, and never pairs with the text behind it.
void PutShown(MessageOutput& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = ShiftJisCharLength(text, i);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      char hex[4] = {'<', HexDigit(byte >> 4), HexDigit(byte), '>'};
      out.Put(std::string_view(hex, 4));
      ++i;
    } else {
      out.Put(text.substr(i, length));
      i += length;
    }
  }
}

void PutQuoted(MessageOutput& out, std::string_view text) {
  out.Put(texts::kQuoteOpen);
  PutShown(out, text);
  out.Put(texts::kQuoteClose);
}

}  // namespace

void WriteMessage(const Finding& finding, MessageOutput& out) {
  for (int i = 0; i < finding.piece_count; ++i) {
    const MessagePiece& piece = finding.pieces[i];
    switch (piece.kind) {
      case MessagePiece::Kind::kText:
        out.Put(piece.text);
        break;
      case MessagePiece::Kind::kNumber:
        out.Put(FormatInteger(piece.number, 0).view());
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
        out.Put(std::string_view(hex, static_cast<std::size_t>(n)));
        break;
      }
      case MessagePiece::Kind::kByte: {
        auto byte = static_cast<unsigned>(piece.number);
        const char shown[4] = {'<', HexDigit(byte >> 4), HexDigit(byte), '>'};
        out.Put(std::string_view(shown, 4));
        break;
      }
      case MessagePiece::Kind::kCharacter:
        out.PutCharacter(static_cast<char32_t>(piece.number));
        break;
      case MessagePiece::Kind::kQuoted:
        PutQuoted(out, piece.text);
        break;
      case MessagePiece::Kind::kKept: {
        std::string_view token = piece.text;
        auto kept = static_cast<std::size_t>(piece.number);
        if (kept > token.size()) kept = token.size();
        if (kept >= 1 && IsLeadByteAt(token, kept) && kept < token.size()) {
          // 「東京」と「駅」の前半 1 バイト: the lead byte kept without its partner.
          PutQuoted(out, token.substr(0, kept - 1));
          out.Put(texts::kAnd);
          PutQuoted(out, token.substr(kept - 1, 2));
          out.Put(texts::kFirstHalfByte);
        } else {
          PutQuoted(out, token.substr(0, kept));
        }
        break;
      }
    }
  }
}
