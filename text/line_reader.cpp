#include "text/line_reader.h"

#include "text/routines.h"

namespace {

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kEndMarker = 0x1A;

// The bytes that stop a line's bytes: its line end (CR, LF) and the end marker 0x1A.
constexpr bool kStopsLine[256] = {false, false, false, false, false, false, false, false, false,
                                  false, true,  false, false, true,  false, false, false, false,
                                  false, false, false, false, false, false, false, false, true};

// The index of the first byte in [from, to) of `bytes` that stops a line, else `to`;
// only bytes below 0x1B can.
std::size_t ScanLine(const unsigned char* bytes, std::size_t from, std::size_t to) {
  const unsigned char* at = bytes + from;
  const unsigned char* end = bytes + to;
  for (;;) {
    at = FindByteBelow(at, end, 0x1B);
    if (at == end || kStopsLine[*at]) return static_cast<std::size_t>(at - bytes);
    ++at;
  }
}

}  // namespace

std::size_t TakeLine(LineReader& reader, ShortText& line, const unsigned char* bytes,
                     std::size_t size) {
  if (reader.done) return 0;
  if (reader.after_cr) {
    if (size == 0) return 0;
    reader.done = true;
    return bytes[0] == kLF ? 1 : 0;
  }
  LineFacts& facts = reader.facts;
  std::size_t at = 0;
  while (at < size) {
    std::size_t stop;
    if (!line.full()) {
      // The kept bytes, up to the room the line has.
      std::size_t room = ShortText::kCapacity - line.size();
      std::size_t to = at + (size - at < room ? size - at : room);
      stop = ScanLine(bytes, at, to);
      line.Append(std::string_view(reinterpret_cast<const char*>(bytes + at), stop - at));
      facts.length += static_cast<std::int64_t>(stop - at);
      at = stop;
      if (stop == to) continue;
    } else {
      // The bytes cut off count; the first few are kept as facts.
      stop = ScanLine(bytes, at, size);
      for (std::size_t i = at; i < stop && !facts.cut_start.full(); ++i) {
        facts.cut_start.Append(bytes[i]);
      }
      facts.length += static_cast<std::int64_t>(stop - at);
      at = stop;
      if (stop == size) break;
    }
    unsigned char byte = bytes[at];
    if (byte == kEndMarker) {
      facts.at_end_marker = true;
      reader.done = true;
      return at;
    }
    ++at;
    if (byte == kCR) {
      // CR LF is one line end; whether an LF follows may need the next bytes.
      reader.after_cr = true;
      if (at < size) {
        reader.done = true;
        if (bytes[at] == kLF) ++at;
      }
      return at;
    }
    reader.done = true;
    return at;
  }
  return at;
}

bool AtEndOfText(const SpanLines& lines) {
  return lines.position == lines.text.size() ||
         static_cast<unsigned char>(lines.text[lines.position]) == kEndMarker;
}

void ReadTextLine(SpanLines& lines, ShortText& line, LineFacts& facts) {
  const auto* at = reinterpret_cast<const unsigned char*>(lines.text.data()) + lines.position;
  WholeLine whole;
  if (FindWholeLine(at, lines.text.size() - lines.position, whole)) {
    line.Assign(std::string_view(reinterpret_cast<const char*>(at), whole.length));
    facts = LineFacts{};
    facts.length = static_cast<std::int64_t>(whole.length);
    facts.at_end_marker = whole.at_end_marker;
    lines.position += whole.taken;
    return;
  }
  LineReader reader;
  StartLine(reader, line);
  const auto* bytes = reinterpret_cast<const unsigned char*>(lines.text.data());
  while (!reader.done && lines.position < lines.text.size()) {
    lines.position +=
        TakeLine(reader, line, bytes + lines.position, lines.text.size() - lines.position);
  }
  FinishLine(reader);
  facts = reader.facts;
}

std::int64_t CountBytesFromEndMarker(SpanLines& lines) {
  if (!AtEndOfText(lines)) return 0;
  auto count = static_cast<std::int64_t>(lines.text.size() - lines.position);
  lines.position = lines.text.size();
  return count;
}
