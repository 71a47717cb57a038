// What the fuzz targets share: the abort on a broken invariant, and the expected
// texts and lines, each built from the formats' rules on its own (never with the
// routines the tools use), so that a fault in those routines shows as a mismatch.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// ---- Faults --------------------------------------------------------------------

// The error number every injected fault fails its request with.
inline constexpr int kFaultError = 162;

// The request indices to fault in a run of `count` requests: every one for a short
// run, else the first and last 16 and 32 spread evenly between them.
inline std::vector<long long> FaultIndices(std::size_t count) {
  std::vector<long long> indices;
  const std::size_t edge = 16;
  const std::size_t spread = 32;
  if (count <= 2 * edge + spread) {
    for (std::size_t k = 0; k < count; ++k) indices.push_back(static_cast<long long>(k));
    return indices;
  }
  for (std::size_t k = 0; k < edge; ++k) indices.push_back(static_cast<long long>(k));
  for (std::size_t i = 1; i <= spread; ++i) {
    indices.push_back(static_cast<long long>(edge + i * (count - 2 * edge) / (spread + 1)));
  }
  for (std::size_t k = count - edge; k < count; ++k) indices.push_back(static_cast<long long>(k));
  return indices;
}

// True when `line` is a run-time error report of `error` at unit 1 or `unit`.
inline bool IsReport(std::string_view line, int error, int unit) {
  if (line.size() != 33) return false;
  // "Runtime error NNN at UUUU:" of either unit, then "SSSS." CR LF.
  std::string_view start = line.substr(0, 26);
  if (start != Report(error, unit, 0).substr(0, 26) && start != Report(error, 1, 0).substr(0, 26)) {
    return false;
  }
  for (std::size_t i = 26; i < 30; ++i) {
    if (std::string_view("0123456789ABCDEF").find(line[i]) == std::string_view::npos) return false;
  }
  return line.substr(30) == ".\r\n";
}

// Standard output of a run stopped by a one-time fault: a prefix of the complete
// run's standard output, then the report as its last line.
inline void ExpectStoppedOutput(std::string_view output, std::string_view complete, int unit) {
  FUZZ_EXPECT(output.size() >= 33, output);
  std::string_view report = output.substr(output.size() - 33);
  FUZZ_EXPECT(IsReport(report, kFaultError, unit), output);
  FUZZ_EXPECT(StartsWith(complete, output.substr(0, output.size() - 33)), output);
}

// Standard output of a run under a lasting fault: the report may be lost with
// everything else, but what did arrive is a prefix of the complete run's, with or
// without the report behind it.
inline void ExpectLastingOutput(std::string_view output, std::string_view complete, int unit) {
  if (StartsWith(complete, output)) return;
  ExpectStoppedOutput(output, complete, unit);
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
