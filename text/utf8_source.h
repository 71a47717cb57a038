// A source read as UTF-8 and handed on as Shift-JIS, block by block: the raw bytes
// not yet converted, the conversion's state and the faults met (the first of each
// line), with 〓 in the text where each fault was. Memory only: whoever reads the raw
// bytes (a text stream, common/text_stream.h) puts them into `raw`.
#pragma once

#include <cstdint>

#include "text/utf8.h"

inline constexpr std::uint32_t kSourceBlockSize = 128;

// How a reader takes the bytes of its source: as they are (Shift-JIS), as UTF-8
// converted to Shift-JIS, or as a byte-order mark at the start decides.
enum class SourceBytes : std::uint8_t { kAsIs, kUtf8, kBomDecides };

// How a source that can be read once (a pipe) was judged by its first block, where
// the block is not the whole source: read as UTF-8 (no byte-order mark), read as
// Shift-JIS although the block was valid UTF-8 (it had no character of three or four
// bytes), or neither (judged whole, by a mark, by the setting, or a block that already
// broke UTF-8). A line behind the block may then break what the block said.
enum class FirstBlockJudgement : std::uint8_t { kNone, kUtf8, kShiftJis };
inline constexpr std::uint32_t kFirstBlockSize = 65536;

// A fault of the conversion of a UTF-8 source: the first of each line, of the lines
// converted and not yet taken (TakeSourceFault).
struct SourceFault {
  Utf8Fault fault = Utf8Fault::kNone;
  std::int64_t line = 0;
  char32_t point = 0;
  unsigned char byte = 0;
};
inline constexpr int kMostSourceFaults = 4;

// The conversion state of a reader whose source is UTF-8: the bytes read and not yet
// converted, and the faults met.
struct SourceConversion {
  SourceBytes bytes = SourceBytes::kAsIs;
  bool utf8 = false;  // the source is being converted (kUtf8, or a BOM decided it)
  Utf8ToSjis state;
  unsigned char raw[kSourceBlockSize] = {};
  std::uint32_t raw_position = 0;
  std::uint32_t raw_count = 0;
  bool raw_ended = false;
  SourceFault faults[kMostSourceFaults];
  int fault_count = 0;
  bool faults_lost = false;  // a fault found no room
};

// Converts raw[raw_position, raw_count) into `out` (room for `room` bytes, at least 2)
// until the raw bytes are used up, fewer than 2 bytes of room are left, or a fault is
// met: it is kept, 〓 stands in its place, `*faulted` becomes true and the conversion
// goes on behind it at the next call (a byte that broke a sequence begins the next).
// A look-alike (Utf8Fault::kLookAlike, where asked for) is kept and ends the call the
// same way, with the code it was read as in the text and no 〓.
// Returns the bytes written.
std::uint32_t DecodeSourceBytes(SourceConversion& source, unsigned char* out, std::uint32_t room,
                                bool* faulted);
// At the end of the raw bytes (raw_ended): a sequence cut by the end is a fault, with
// 〓 in `out` (room for 2). Returns the bytes written.
std::uint32_t FinishSourceBytes(SourceConversion& source, unsigned char* out);
// Takes the oldest fault kept on a line up to `up_to_line`; false when there is none.
bool TakeSourceFault(SourceConversion& source, std::int64_t up_to_line, SourceFault* fault);
