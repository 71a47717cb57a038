// The source line as the tools read it, over bytes in memory: a line ends at CR, CR LF
// or LF; of a longer line the first 255 bytes are kept and the rest is skipped with its
// line end; 0x1A or the end of the bytes ends the last line. A text stream feeds the
// reader its buffer block by block (common/text_stream.h); a span of bytes in memory is
// read by SpanLines whole. Both give the same lines, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/routines.h"
#include "text/short_string.h"

// What the kept line leaves out, for a checker that must say it: the compilers read
// the same lines and never look at these facts.
struct LineFacts {
  std::int64_t length = 0;     // bytes of the line before its line end, the cut ones too
  ShortString<16> cut_start;   // the first bytes behind the 255 kept ones
  bool at_end_marker = false;  // the line stopped at a 0x1A: the text ends there
};

// One line being read: its facts so far, and where the reading stands.
struct LineReader {
  LineFacts facts;
  bool after_cr = false;  // the line ended at a CR: an LF right behind it ends it too
  bool done = false;      // the line is whole
};

// Begins a line: `line` empty, `reader` fresh.
inline void StartLine(LineReader& reader, ShortText& line) {
  reader = LineReader{};
  line.Clear();
}

// Takes the line's next bytes from the front of bytes[0, size) into `line` and the
// facts; returns how many were consumed. The line is done at its line end (consumed
// with it) and in front of a 0x1A (not consumed: it ends the text); else every byte
// is consumed and more are wanted, or FinishLine at the end of the input.
std::size_t TakeLine(LineReader& reader, ShortText& line, const unsigned char* bytes,
                     std::size_t size);

// At the end of the input: the line at hand is whole.
inline void FinishLine(LineReader& reader) {
  reader.done = true;
}

// A line that lies whole at the front of some bytes: its length (at most 255: it is kept
// whole), the bytes it takes with its line end (a 0x1A is not taken: it ends the text),
// and whether a 0x1A ended it.
struct WholeLine {
  std::size_t length = 0;
  std::size_t taken = 0;
  bool at_end_marker = false;
};
// True when the line at the front of bytes[0, size) lies there whole with what ends it:
// at most 255 bytes, then a LF, a 0x1A, or a CR with the byte behind it (which says
// whether an LF goes with it). `whole` is then the line TakeLine would make of the same
// bytes; else nothing is said and the line is for TakeLine, which can wait for more.
// Inline: it is the step of every line read.
[[gnu::always_inline]] inline bool FindWholeLine(const unsigned char* bytes, std::size_t size,
                                                 WholeLine& whole) {
  // A stop within the first 256 bytes ends a line that is kept whole; bytes below 0x1B
  // are the only candidates.
  const unsigned char* end =
      bytes + (size < ShortText::kCapacity + 1 ? size : ShortText::kCapacity + 1);
  const unsigned char* at = bytes;
  for (;;) {
    at = FindByteBelow(at, end, 0x1B);
    if (at == end) return false;
    if (*at == 0x0D || *at == 0x0A || *at == 0x1A) break;
    ++at;
  }
  auto stop = static_cast<std::size_t>(at - bytes);
  std::size_t taken = stop;
  if (*at == 0x0D) {
    if (stop + 1 == size) return false;
    taken += at[1] == 0x0A ? 2 : 1;
  } else if (*at == 0x0A) {
    taken += 1;
  }
  whole.length = stop;
  whole.taken = taken;
  whole.at_end_marker = *at == 0x1A;
  return true;
}

// A reader of lines over a span of bytes held elsewhere (an editor's text, a test's
// bytes), which outlives it. It can be copied: a copy reads on from the same place,
// the original unmoved.
struct SpanLines {
  std::string_view text;
  std::size_t position = 0;
};
// True when no byte of data is left (before 0x1A or the end of the span).
bool AtEndOfText(const SpanLines& lines);
// Reads the next line and its facts, as a text stream reads it; at the end an empty line.
void ReadTextLine(SpanLines& lines, ShortText& line, LineFacts& facts);
// At the end of the text: the bytes from the 0x1A that ended it, that byte included, to
// the end of the span; 0 when the span ended without one. The reader stays at its end.
std::int64_t CountBytesFromEndMarker(SpanLines& lines);
