/*
 * Converts text between UTF-8 and code page 932 Shift-JIS in both directions and judges which of
 * the two a source is written in. Input may arrive in blocks cut anywhere, so each direction keeps
 * a state struct that carries an unfinished character from one call to the next. Blocks must be
 * fed in order and closed at the end, since a character cut off there shows up only then. The
 * UTF-8 converter stops at its first fault and records line, byte and code point, while the other
 * direction writes U+FFFD and goes on. A whole source is judged by running the detector and a
 * trial conversion side by side.
 */
#include "text/utf8.h"

#include "text/bytes.h"
#include "text/cp932_inverse.h"
#include "text/cp932_table.h"

namespace {

// Also the failure result of DecodeCp932, so one value serves as the error signal for SurvivesUtf8
// and as the character written to UTF-8 output.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
const unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};

// For a byte that begins a UTF-8 sequence of two to four bytes: the continuation bytes
// it needs and the range of the first of them, which keeps out overlong forms (E0, F0),
// surrogates (ED) and code points above U+10FFFF (F4). False for a byte that begins
// none: a continuation byte, C0, C1 (only overlong forms) and F5..FF.
bool BeginsSequence(unsigned char byte, std::uint8_t* more, std::uint8_t* low, std::uint8_t* high) {
  *low = 0x80;
  *high = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    *more = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    *more = 2;
    if (byte == 0xE0) *low = 0xA0;
    if (byte == 0xED) *high = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    *more = 3;
    if (byte == 0xF0) *low = 0x90;
    if (byte == 0xF4) *high = 0x8F;
  } else {
    return false;
  }
  return true;
}

// The code point of a complete, valid sequence of `length` bytes.
char32_t SequencePoint(const unsigned char* bytes, std::size_t length) {
  // Indexed by sequence length, the mask keeps the payload bits of the lead byte. E3 81 82 gives
  // 3, then 3 << 6 | 1 = 0xC1, then 0xC1 << 6 | 2 = 0x3042.
  static const unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t point = bytes[0] & kLeadMask[length];
  for (std::size_t i = 1; i < length; ++i) point = point << 6 | (bytes[i] & 0x3F);
  return point;
}

}  // namespace

// `out` needs room for up to four bytes. The point is not checked for surrogates or an upper
// limit.
std::size_t EncodeUtf8(char32_t point, unsigned char* out) {
  if (point < 0x80) {
    out[0] = static_cast<unsigned char>(point);
    return 1;
  }
  if (point < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | point >> 6);
    out[1] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    return 2;
  }
  if (point < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | point >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (point >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | point >> 18);
  out[1] = static_cast<unsigned char>(0x80 | (point >> 12 & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (point >> 6 & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (point & 0x3F));
  return 4;
}

// Needs at least one byte, as bytes[0] is read before `size` is looked at. Each failure leaves
// `*used` at 1, so the caller steps over the first byte alone and the second is read again as a
// character of its own.
char32_t DecodeCp932(const unsigned char* bytes, std::uint32_t size, std::uint32_t* used) {
  *used = 1;
  unsigned char first = bytes[0];
  if (first < 0x80) return first;
  if (first >= 0xA1 && first <= 0xDF) return 0xFF61 + (first - 0xA1);  // half-width kana
  if (!IsShiftJisLeadByte(first) || size < 2) return kReplacement;
  unsigned char second = bytes[1];
  if (second < 0x40 || second > 0xFC) return kReplacement;
  // Closes the gap between the two lead ranges: 0x81..0x9F become rows 0 to 30 and 0xE0 goes on at
  // row 31. The pair 82 A0 is row 1, column 0x60.
  unsigned lead = first <= 0x9F ? first - 0x81u : first - 0xE0u + 31u;
  char32_t point = kCp932Pairs[lead * kCp932TrailCount + (second - 0x40u)];
  if (point == 0) return kReplacement;
  *used = 2;
  return point;
}

// ---- Single characters -----------------------------------------------------------

namespace {

// The inverted table spread over the code points it can hold: the Shift-JIS code of each
// point below 0x10000, 0 for a point with none (every double-byte code is 0x8140 or
// more). Made at compile time from the sorted table, so that table stays the one
// definition; a character takes one load instead of a search of its 9,206 points.
struct Cp932ByPoint {
  std::uint16_t code[0x10000];
};

constexpr Cp932ByPoint MakeCp932ByPoint() {
  Cp932ByPoint table{};
  for (unsigned i = 0; i < kCp932InverseCount; ++i) {
    table.code[kCp932InversePoints[i]] = kCp932InverseCodes[i];
  }
  return table;
}

constexpr Cp932ByPoint kCp932ByPoint = MakeCp932ByPoint();

}  // namespace

// Writes one or two bytes, or returns 0 with `out` untouched when the point has no code;
// ConvertUtf8ToSjis then tries LookAlikeCode.
std::size_t EncodeCp932(char32_t point, unsigned char* out) {
  if (point < 0x80) {
    out[0] = static_cast<unsigned char>(point);
    return 1;
  }
  if (point >= 0xFF61 && point <= 0xFF9F) {  // half-width katakana
    out[0] = static_cast<unsigned char>(0xA1 + (point - 0xFF61));
    return 1;
  }
  // Keeps the index below inside the table of 0x10000 entries.
  if (point >= 0x10000) return 0;
  std::uint16_t code = kCp932ByPoint.code[point];
  if (code == 0) return 0;
  out[0] = static_cast<unsigned char>(code >> 8);
  out[1] = static_cast<unsigned char>(code & 0xFF);
  return 2;
}

// The codes may be single bytes (U+00A5 gives 0x5C), so a user must test for more than 0xFF before
// writing two. The mapping is one-way: 0x5C decodes to U+005C, not back to U+00A5.
std::uint16_t LookAlikeCode(char32_t point) {
  struct LookAlike {
    char32_t point;
    std::uint16_t code;
  };
  static constexpr LookAlike kLookAlikes[] = {
      {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00A5, 0x005C}, {0x00AC, 0x81CA}, {0x2014, 0x815C},
      {0x2016, 0x8161}, {0x203E, 0x007E}, {0x2212, 0x817C}, {0x301C, 0x8160},
  };
  for (const LookAlike& alike : kLookAlikes) {
    if (alike.point == point) return alike.code;
  }
  return 0;
}

// ConvertUtf8ToSjis does not consult this mapping. Several points share a code, so the original
// cannot be recovered from the result.
std::uint16_t ReplacementCode(char32_t point) {
  switch (point) {
    case 0x00A0:
      return 0x0020;
    case 0x00B7:
    case 0x2022:
    case 0x2219:
      return 0x8145;
    case 0x2012:
    case 0x2013:
      return 0x815D;
    default:
      return 0;
  }
}

// Tests only the first character of `text`, which must not be empty, and returns its length so
// that a caller can step on by it. The bytes are compared because code page 932 holds some
// characters under two codes, and only one of them comes back.
std::size_t SurvivesUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::uint32_t used = 1;
  char32_t point = DecodeCp932(bytes, static_cast<std::uint32_t>(text.size()), &used);
  if (point == kReplacement) return 0;  // no code of the table reads as U+FFFD
  unsigned char back[2];
  std::size_t length = EncodeCp932(point, back);
  if (length != used) return 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (back[i] != bytes[i]) return 0;
  }
  return length;
}

// ---- Judging a source ------------------------------------------------------------

void FeedUtf8Detector(Utf8Detector& detector, const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char byte = bytes[i];
    std::uint64_t at = detector.fed + i;
    // Requiring bom_matched == at makes the matches run unbroken from byte 0; after one miss, no
    // later position can match. `at` counts from the start of the source, so the mark may be split
    // between blocks.
    if (at < 3 && detector.bom_matched == at && byte == kBom[at]) ++detector.bom_matched;
    if (!detector.valid) {
      if (at >= 3) break;  // nothing left to learn
      continue;
    }
    if (detector.pending > 0) {
      if (byte < detector.low || byte > detector.high) {
        detector.valid = false;
        continue;
      }
      --detector.pending;
      // The narrowed range holds for the first continuation byte only. In E0 A0 80 the second byte
      // must be at least A0, but the third may be 80.
      detector.low = 0x80;
      detector.high = 0xBF;
    } else if (byte >= 0x80) {
      std::uint8_t more = 0;
      if (!BeginsSequence(byte, &more, &detector.low, &detector.high)) {
        detector.valid = false;
        continue;
      }
      detector.pending = more;
      // Two-byte sequences are weak evidence: C3 B1 is valid UTF-8 but also two half-width kana in
      // Shift-JIS. Only a longer sequence counts towards UTF-8.
      if (more >= 2) detector.long_sequence = true;
    }
  }
  detector.fed += size;
}

SourceEncodingKind JudgeUtf8Detector(const Utf8Detector& detector) {
  // The mark decides even when later bytes are malformed; the trial conversion then reports the
  // fault. Plain ASCII falls through to Shift-JIS, where its bytes mean the same.
  if (detector.bom_matched == 3) return SourceEncodingKind::kUtf8WithBom;
  if (detector.valid && detector.pending == 0 && detector.long_sequence) {
    return SourceEncodingKind::kUtf8;
  }
  return SourceEncodingKind::kShiftJis;
}

// ---- UTF-8 to Shift-JIS ------------------------------------------------------------

namespace {

void Fail(Utf8ToSjis& state, Utf8Fault fault, unsigned char byte, char32_t point) {
  state.fault = fault;
  state.fault_line = state.line;
  state.fault_byte = byte;
  state.fault_point = point;
}

}  // namespace

// `out` needs size + 1 bytes: with E3 81 carried over, a block holding just 82 yields the two
// bytes 82 A0. Otherwise no character grows. Once a fault is set, further calls consume nothing
// and return 0.
std::size_t ConvertUtf8ToSjis(Utf8ToSjis& state, const unsigned char* bytes, std::size_t size,
                              unsigned char* out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < size && state.fault == Utf8Fault::kNone; ++i) {
    unsigned char byte = bytes[i];
    std::uint8_t more = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (state.carried == 0) {
      if (byte < 0x80) {
        // A CR counts at once and an LF right behind it does not, so CR LF is one line even when a
        // block ends between them.
        if (byte == kCR || (byte == kLF && !state.after_cr)) ++state.line;
        state.after_cr = byte == kCR;
        state.started = true;
        out[n++] = byte;
        continue;
      }
      if (!BeginsSequence(byte, &more, &low, &high)) {
        Fail(state, Utf8Fault::kMalformed, byte, 0);
        break;
      }
      state.carry[0] = byte;
      state.carried = 1;
      state.length = static_cast<std::uint8_t>(more + 1);
      continue;
    }
    // Only the second byte has a narrowed range, so it is worked out again from the lead byte;
    // later ones use 80..BF.
    if (state.carried == 1) BeginsSequence(state.carry[0], &more, &low, &high);
    if (byte < low || byte > high) {
      Fail(state, Utf8Fault::kMalformed, byte, 0);
      break;
    }
    if (state.carried + 1 < state.length) {
      state.carry[state.carried++] = byte;
      continue;
    }
    // carry may hold bytes left from an earlier sequence, but SequencePoint reads only the first
    // state.length bytes.
    unsigned char sequence[4] = {state.carry[0], state.carry[1], state.carry[2], 0};
    sequence[state.carried] = byte;
    char32_t point = SequencePoint(sequence, state.length);
    state.carried = 0;
    state.after_cr = false;
    bool first = !state.started;
    state.started = true;
    // Only a mark that is the very first character is dropped; a later U+FEFF is converted like
    // any other point.
    if (first && point == kByteOrderMark) continue;
    std::size_t length = EncodeCp932(point, out + n);
    if (length == 0) {
      std::uint16_t code = LookAlikeCode(point);
      if (code == 0) {
        Fail(state, Utf8Fault::kNoShiftJis, sequence[0], point);
        break;
      }
      if (code > 0xFF) out[n++] = static_cast<unsigned char>(code >> 8);
      out[n++] = static_cast<unsigned char>(code & 0xFF);
      // The look-alike is already in `out` when this fault stops the conversion, so the returned
      // count includes it.
      if (state.note_look_alikes) {
        Fail(state, Utf8Fault::kLookAlike, sequence[0], point);
        break;
      }
      continue;
    }
    n += length;
  }
  return n;
}

bool FinishUtf8ToSjis(Utf8ToSjis& state) {
  // An earlier fault is kept; a sequence still open becomes a fault only here, as more bytes could
  // have completed it before.
  if (state.fault == Utf8Fault::kNone && state.carried > 0) {
    Fail(state, Utf8Fault::kCutAtEnd, state.carry[0], 0);
  }
  return state.fault == Utf8Fault::kNone;
}

// ---- One pass over a whole source ------------------------------------------------

void FeedSourcePass(SourcePass& pass, const unsigned char* bytes, std::size_t size) {
  FeedUtf8Detector(pass.detector, bytes, size);
  constexpr std::size_t kSlice = 256;
  // The output is thrown away; only the fault matters. The extra byte is for a sequence completed
  // by a slice's first byte.
  unsigned char scratch[kSlice + 1];
  for (std::size_t from = 0; from < size && pass.conversion.fault == Utf8Fault::kNone;
       from += kSlice) {
    std::size_t n = size - from < kSlice ? size - from : kSlice;
    ConvertUtf8ToSjis(pass.conversion, bytes + from, n, scratch);
  }
}

SourceVerdict FinishSourcePass(SourcePass& pass) {
  SourceVerdict verdict;
  verdict.kind = JudgeUtf8Detector(pass.detector);
  // A fault of the trial conversion says nothing about a Shift-JIS source, so the verdict goes
  // back without it.
  if (verdict.kind == SourceEncodingKind::kShiftJis) return verdict;
  FinishUtf8ToSjis(pass.conversion);
  verdict.fault = pass.conversion.fault;
  verdict.line = pass.conversion.fault_line;
  verdict.point = pass.conversion.fault_point;
  verdict.byte = pass.conversion.fault_byte;
  return verdict;
}

// ---- Shift-JIS to UTF-8 ------------------------------------------------------------

std::size_t ConvertSjisToUtf8(SjisToUtf8& state, const unsigned char* bytes, std::size_t size,
                              bool boundary, unsigned char* out) {
  std::size_t n = 0;
  std::size_t i = 0;
  std::uint32_t used = 1;
  // `out` needs up to 3 * (size + 1) bytes: a held byte that fails to pair gives three, and so may
  // each byte of the block.
  if (state.holding) {
    if (size == 0) {
      if (!boundary) return 0;
      state.holding = false;
      return EncodeUtf8(kReplacement, out);
    }
    unsigned char pair[2] = {state.held, bytes[0]};
    n += EncodeUtf8(DecodeCp932(pair, 2, &used), out);
    state.holding = false;
    // A held byte that pairs with no partner is U+FFFD alone; the byte is read afresh.
    i = used - 1;
  }
  while (i < size) {
    // A lead byte at the end of a block waits for its partner unless `boundary` says none will
    // come; it is then decoded alone as U+FFFD.
    if (i + 1 == size && !boundary && IsShiftJisLeadByte(bytes[i])) {
      state.held = bytes[i];
      state.holding = true;
      break;
    }
    n += EncodeUtf8(DecodeCp932(bytes + i, static_cast<std::uint32_t>(size - i), &used), out + n);
    i += used;
  }
  return n;
}

std::size_t CodePointHex(char32_t point, char* hex) {
  std::size_t n = 0;
  for (int shift = 20; shift >= 0; shift -= 4) {
    // At least four digits are written, up to six, with no terminator: U+0041 gives 0041, U+1F600
    // gives 1F600.
    if (shift < 16 || (point >> shift) != 0) hex[n++] = HexDigit(point >> shift);
  }
  return n;
}

std::size_t CodeBytes(std::uint16_t code, unsigned char* bytes, char* hex) {
  std::size_t size = 0;
  // 0x815C gives the bytes 81 5C and the text 815C, 0x005C just 5C. `hex` gets two characters per
  // byte and no terminator.
  if (code > 0xFF) bytes[size++] = static_cast<unsigned char>(code >> 8);
  bytes[size++] = static_cast<unsigned char>(code & 0xFF);
  for (std::size_t i = 0; i < size; ++i) {
    hex[2 * i] = HexDigit(bytes[i] >> 4);
    hex[2 * i + 1] = HexDigit(bytes[i]);
  }
  return size;
}
