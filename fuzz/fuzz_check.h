// What the fuzz targets share: the abort on a broken invariant, and the expected
// texts and lines, each built from the formats' rules on its own (never with the
// routines the tools use), so that a fault in those routines shows as a mismatch.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/texts.h"

namespace fuzz {

// Reports which invariant broke, with the bytes involved in hexadecimal, and aborts:
// libFuzzer keeps the input as a crash.
[[noreturn]] inline void Violation(const char* file, int line, const char* what,
                                   std::string_view detail) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::fprintf(stderr, "  %zu bytes:", detail.size());
  for (std::size_t i = 0; i < detail.size() && i < 512; ++i) {
    std::fprintf(stderr, " %02X", static_cast<unsigned char>(detail[i]));
  }
  std::fprintf(stderr, "%s\n", detail.size() > 512 ? " ..." : "");
  std::abort();
}

#define FUZZ_EXPECT(condition, detail)                                           \
  do {                                                                           \
    if (!(condition)) ::fuzz::Violation(__FILE__, __LINE__, #condition, detail); \
  } while (0)

inline const std::string kCRLF = "\r\n";

inline bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// `value` in decimal, right-aligned with blanks in `width` bytes, never cut.
inline std::string Right(long long value, std::size_t width) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < width ? width - digits.size() : 0, ' ') + digits;
}

// `text` filled with blanks to `width` bytes (never longer than `width`).
inline std::string Field(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

// The two banner lines of a tool.
inline std::string Banner(std::string_view title, std::string_view version) {
  return std::string(title) + kCRLF + std::string(version) + std::string(texts::kMakerNotice) +
         kCRLF;
}

inline std::string Created(std::string_view path) {
  return std::string(path) + std::string(texts::kCreatedNew) + kCRLF;
}

inline std::string Asked(std::string_view path) {
  return std::string(path) + std::string(texts::kAlreadyExists) +
         std::string(texts::kOverwritePrompt);
}

// "Runtime error NNN at UUUU:SSSS." and CR LF.
inline std::string Report(int error, int unit, int site) {
  char line[40];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", error, unit, site);
  return line;
}

// ---- The alias table ------------------------------------------------------------

inline constexpr std::size_t kRecordSize = 28;

// The fields of one 28-byte record as a reader takes them: stored lengths above the
// capacity count as the capacity.
struct Record {
  int kind;
  int number;
  std::string name;
  std::string code;
  unsigned name_length;  // as stored
  unsigned code_length;  // as stored
};

inline Record Decode(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  Record record;
  record.kind = byte(0);
  record.number = static_cast<std::int16_t>(static_cast<std::uint16_t>(byte(1) | byte(2) << 8));
  record.name_length = byte(3);
  record.code_length = byte(18);
  record.name = std::string(bytes.substr(4, record.name_length < 14 ? record.name_length : 14));
  record.code = std::string(bytes.substr(19, record.code_length < 9 ? record.code_length : 9));
  return record;
}

// The listing line of a record: code (9), TAB, name (14), TAB, kind (3), TAB, number
// (5, or 6 below -9999), CR LF.
inline std::string ListingLine(const Record& record) {
  return Field(record.code, 9) + "\t" + Field(record.name, 14) + "\t" + Right(record.kind, 3) +
         "\t" + Right(record.number, 5) + kCRLF;
}

// The whole listing of a table: one line per whole record.
inline std::string Listing(std::string_view table) {
  std::string listing;
  for (std::size_t at = 0; at + kRecordSize <= table.size(); at += kRecordSize) {
    listing += ListingLine(Decode(table.substr(at, kRecordSize)));
  }
  return listing;
}

}  // namespace fuzz
