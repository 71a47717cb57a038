// UTF-8 beside the tools' Shift-JIS (code page 932): whether a whole source is to be
// read as UTF-8, its conversion to Shift-JIS, and Shift-JIS text as UTF-8 for an output
// in UTF-8. Each takes its input in pieces of any size, with fixed state and buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// ---- Single characters -----------------------------------------------------------

// Writes `point` (at most U+10FFFF, no surrogate) as UTF-8 into `out` (room for 4
// bytes); returns the bytes written, 1 to 4.
std::size_t EncodeUtf8(char32_t point, unsigned char* out);

// Decodes the Shift-JIS character at the front of `bytes` (`size` >= 1): its code
// point, with `*used` the bytes it took (1 or 2). A byte that begins no character, and
// a lead byte whose second byte is missing or no partner for it, is U+FFFD and takes
// one byte, so decoding goes on at the byte behind it.
char32_t DecodeCp932(const unsigned char* bytes, std::uint32_t size, std::uint32_t* used);

// The Shift-JIS form of `point` into `out` (room for 2 bytes): ASCII as itself,
// half-width katakana as one byte, the rest from the inverted code page 932 table (of
// an NEC and an IBM form of one character, the code the cp932 encoder writes). Returns
// the bytes written, 0 when the character has no Shift-JIS form.
std::size_t EncodeCp932(char32_t point, unsigned char* out);
// The Shift-JIS code (one or two bytes, the high byte first) that a UTF-8 source's
// `point` is read as when it has no form of its own but is one character to the user
// with a code's character: the seven whose Unicode form differs between the JIS tables
// and code page 932 (U+301C 〜 0x8160, U+2016 ‖ 0x8161, U+2212 − 0x817C, U+00A2 ¢
// 0x8191, U+00A3 £ 0x8192, U+00AC ¬ 0x81CA, U+2014 — 0x815C), and U+00A5 ¥ 0x5C and
// U+203E ‾ 0x7E, as Japanese systems show those bytes. 0 for any other point.
std::uint16_t LookAlikeCode(char32_t point);
// The Shift-JIS code of a character that is the usual stand-in for `point`, a
// character without any Shift-JIS form: U+00A0 (no-break space) the blank 0x20, the
// dots U+00B7, U+2022 and U+2219 the middle dot 0x8145 (・), the dashes U+2012 and
// U+2013 the hyphen 0x815D (‐). 0 where none is known.
std::uint16_t ReplacementCode(char32_t point);
// The bytes of the Shift-JIS character at the front of `text` (not empty) when it reads
// back from UTF-8 as the same bytes, else 0: a byte that is no character (it reads as
// U+FFFD) or the second code of a character with two (an NEC or IBM duplicate).
std::size_t SurvivesUtf8(std::string_view text);

// The hexadecimal digits of `point` (at least four) into `hex` (room for 6); returns
// their number.
std::size_t CodePointHex(char32_t point, char* hex);
// The bytes of the Shift-JIS `code` (one byte up to 0xFF, else two) into `bytes` and
// their hexadecimal digits into `hex` (room for 4); returns the number of bytes.
std::size_t CodeBytes(std::uint16_t code, unsigned char* bytes, char* hex);

// ---- Judging a source ------------------------------------------------------------

// Fed a whole source in pieces, it tells at the end whether the source is read as
// UTF-8: when it starts with the byte-order mark EF BB BF, or when all of it is valid
// UTF-8 (shortest forms only, no surrogates, nothing above U+10FFFF, no sequence cut
// by the end) with at least one sequence of three or four bytes. Two-byte sequences
// alone never decide (Shift-JIS half-width katakana pairs such as C4 B3 form them).
struct Utf8Detector {
  std::uint64_t fed = 0;         // bytes fed so far
  std::uint8_t bom_matched = 0;  // of the first three bytes, how many match EF BB BF
  bool valid = true;             // no invalid byte so far
  bool long_sequence = false;    // a sequence of three or four bytes so far
  std::uint8_t pending = 0;      // continuation bytes the open sequence still needs
  std::uint8_t low = 0x80;       // the range of the next continuation byte
  std::uint8_t high = 0xBF;
};
enum class SourceEncodingKind : std::uint8_t { kShiftJis, kUtf8, kUtf8WithBom };
void FeedUtf8Detector(Utf8Detector& detector, const unsigned char* bytes, std::size_t size);
// The judgement on everything fed (the detector is not changed).
SourceEncodingKind JudgeUtf8Detector(const Utf8Detector& detector);

// ---- UTF-8 to Shift-JIS ------------------------------------------------------------

// Converts a UTF-8 source to Shift-JIS in pieces: a character split between two
// pieces is carried over. A character without a form of its own is read as the code
// it looks like (LookAlikeCode) where there is one. A byte-order mark at the very start is dropped;
// CR, LF and every ASCII byte pass unchanged, so the lines stay the lines they were. The first
// fault stops the conversion for good: `fault` says what, `fault_line` on which line
// (from 1; CR, CR LF and LF end a line), with the character or the byte.
enum class Utf8Fault : std::uint8_t {
  kNone,
  kNoShiftJis,  // `fault_point` is a character with no Shift-JIS form
  kMalformed,   // `fault_byte` begins or breaks a sequence that is no UTF-8
  kCutAtEnd,    // the source ends inside a sequence that `fault_byte` began
  // No fault: `fault_point` was read as the code of the character it looks like
  // (LookAlikeCode), reported only where `note_look_alikes` asks for it, and the
  // conversion goes on once the caller has cleared `fault`.
  kLookAlike,
};
struct Utf8ToSjis {
  unsigned char carry[3] = {};  // the bytes of a sequence the last piece ended in
  std::uint8_t carried = 0;
  std::uint8_t length = 0;  // bytes of that sequence in all
  bool started = false;     // a character was converted (a later U+FEFF is no BOM)
  bool after_cr = false;    // the last byte was CR: an LF behind it ends no line
  std::int64_t line = 1;
  Utf8Fault fault = Utf8Fault::kNone;
  std::int64_t fault_line = 0;
  char32_t fault_point = 0;
  unsigned char fault_byte = 0;
  bool note_look_alikes = false;  // report each look-alike read (kLookAlike)
};
// Converts the next `size` bytes of the source into `out`, which has room for
// size + 1 bytes (no more ever comes out: no character gets longer), and returns the
// bytes written. After a fault, nothing more is converted and 0 is returned.
std::size_t ConvertUtf8ToSjis(Utf8ToSjis& state, const unsigned char* bytes, std::size_t size,
                              unsigned char* out);
// At the end of the source: a sequence still carried is the fault kCutAtEnd. True when
// the whole source converted without a fault.
bool FinishUtf8ToSjis(Utf8ToSjis& state);

// ---- One pass over a whole source ------------------------------------------------

// The judgement of a source and, when it is read as UTF-8, the first fault of its
// conversion: what a compiler must know before it asks, creates or empties anything.
struct SourcePass {
  Utf8Detector detector;
  Utf8ToSjis conversion;
};
struct SourceVerdict {
  SourceEncodingKind kind = SourceEncodingKind::kShiftJis;
  Utf8Fault fault = Utf8Fault::kNone;  // always kNone for a source read as Shift-JIS
  std::int64_t line = 0;
  char32_t point = 0;
  unsigned char byte = 0;
};
// Feeds the next `size` bytes of the source (any size: they are converted in slices
// through a fixed buffer, and the converted bytes are dropped).
void FeedSourcePass(SourcePass& pass, const unsigned char* bytes, std::size_t size);
// The verdict on the whole source fed.
SourceVerdict FinishSourcePass(SourcePass& pass);

// ---- Shift-JIS to UTF-8 ------------------------------------------------------------

// Converts Shift-JIS text to UTF-8 in pieces for an output written in UTF-8. A lead
// byte that ends a piece waits for the next piece, unless the piece ends at a
// `boundary` (the end of a text field that may be cut inside a character, the end of
// the output): there a lone lead byte is U+FFFD and never pairs with a byte of the
// text behind it. Every byte that begins no character is U+FFFD, as on a terminal.
struct SjisToUtf8 {
  unsigned char held = 0;
  bool holding = false;
};
// Converts `bytes` (after a lead byte held from the last piece) into `out`, which has
// room for 3 * (size + 1) bytes; returns the bytes written.
std::size_t ConvertSjisToUtf8(SjisToUtf8& state, const unsigned char* bytes, std::size_t size,
                              bool boundary, unsigned char* out);
