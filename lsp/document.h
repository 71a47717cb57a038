// An open document as the editor holds it: its text in UTF-8, where each line starts,
// and positions on it as the protocol counts them (UTF-16 code units or UTF-8 bytes,
// as negotiated). Lines end at CR LF, CR or LF, as the compilers end them. Memory only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class PositionEncoding : std::uint8_t { kUtf16, kUtf8 };

struct TextPosition {
  std::int64_t line = 0;       // from 0
  std::int64_t character = 0;  // from 0, in the negotiated unit
};

class Document {
 public:
  explicit Document(std::string text) : text_(std::move(text)) { Index(); }

  const std::string& text() const { return text_; }
  std::size_t line_count() const { return starts_.size(); }
  // Line `line` (from 0) without its line end; empty past the last line.
  std::string_view Line(std::int64_t line) const;

  // The byte offset of `position`: a line past the last is the end of the text, a
  // character past the line's end is the line's end, and a position inside a
  // character stands in front of it.
  std::size_t Offset(TextPosition position, PositionEncoding encoding) const;
  // Replaces the bytes between two positions (an incremental change); `from` after
  // `to` is taken as the same range the other way round.
  void Replace(TextPosition from, TextPosition to, std::string_view text,
               PositionEncoding encoding);
  void ReplaceAll(std::string text) {
    text_ = std::move(text);
    Index();
  }

 private:
  void Index();

  std::string text_;
  std::vector<std::size_t> starts_;
};

// The length in the negotiated unit of the first `characters` characters (code points)
// of the UTF-8 `line` (all of it when it has fewer).
std::int64_t UnitsOfCharacters(std::string_view line, std::int64_t characters,
                               PositionEncoding encoding);
// The length in the negotiated unit of the whole of `line`.
std::int64_t UnitsOfLine(std::string_view line, PositionEncoding encoding);
