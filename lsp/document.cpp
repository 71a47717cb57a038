/*
 * Keeps a text beside a table of the byte offsets where its lines start, and turns line and
 * character positions into byte offsets through the two. Every change to the text is followed by a
 * full rebuild of the table, which is what lets the lookups index the text without checking the
 * table again. An offset is found by walking the line from its start, character by character; the
 * free functions at the end walk the same way to measure a length.
 */
#include "lsp/document.h"

#include <algorithm>

namespace {

// The bytes of the UTF-8 character that begins with `lead` (1 for a byte that begins
// none: the text came from JSON, so this is only a guard).
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Only a character of four UTF-8 bytes lies beyond U+FFFF and needs two UTF-16 units.
std::int64_t UnitsOf(std::size_t length, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return static_cast<std::int64_t>(length);
  return length == 4 ? 2 : 1;
}

}  // namespace

void Document::Index() {
  starts_.assign(1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    char c = text_[i];
    // Stepping onto the LF makes the pair one line end: "a\r\nb" gives the starts 0 and 3.
    if (c == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    if (c == '\r' || c == '\n') starts_.push_back(i + 1);
  }
}

std::string_view Document::Line(std::int64_t line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= starts_.size()) return {};
  std::size_t from = starts_[static_cast<std::size_t>(line)];
  std::size_t to = static_cast<std::size_t>(line) + 1 < starts_.size()
                       ? starts_[static_cast<std::size_t>(line) + 1]
                       : text_.size();
  while (to > from && (text_[to - 1] == '\n' || text_[to - 1] == '\r')) --to;
  return std::string_view(text_).substr(from, to - from);
}

std::size_t Document::Offset(TextPosition position, PositionEncoding encoding) const {
  if (position.line < 0) return 0;
  if (static_cast<std::size_t>(position.line) >= starts_.size()) return text_.size();
  std::string_view line = Line(position.line);
  std::size_t start = starts_[static_cast<std::size_t>(position.line)];
  std::size_t i = 0;
  std::int64_t units = 0;
  while (i < line.size()) {
    std::size_t length = SequenceLength(static_cast<unsigned char>(line[i]));
    std::int64_t next = units + UnitsOf(length, encoding);
    if (next > position.character) break;
    units = next;
    i += length;
  }
  // A sequence cut short at the line's end can carry i past it.
  return start + std::min(i, line.size());
}

void Document::Replace(TextPosition from, TextPosition to, std::string_view text,
                       PositionEncoding encoding) {
  // Both offsets are taken before the text changes, while the table still fits it.
  std::size_t a = Offset(from, encoding);
  std::size_t b = Offset(to, encoding);
  if (a > b) std::swap(a, b);
  text_.replace(a, b - a, text);
  Index();
}

std::int64_t UnitsOfCharacters(std::string_view line, std::int64_t characters,
                               PositionEncoding encoding) {
  std::int64_t units = 0;
  std::size_t i = 0;
  for (std::int64_t n = 0; n < characters && i < line.size(); ++n) {
    std::size_t length = SequenceLength(static_cast<unsigned char>(line[i]));
    units += UnitsOf(length, encoding);
    i += length;
  }
  return units;
}

std::int64_t UnitsOfLine(std::string_view line, PositionEncoding encoding) {
  // A line never has more characters than bytes, so its byte count is a sufficient bound.
  return UnitsOfCharacters(line, static_cast<std::int64_t>(line.size()), encoding);
}
