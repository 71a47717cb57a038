// The record of the alias table file TEVO_USD.DAT: the one definition that the writer
// (aliaspak) and the lister (aliaslst) both compile.
//
// Every record, the header record 0 included, is 28 bytes with the fields packed and
// no gaps:
//   offset  0, 1 byte:   kind, unsigned
//   offset  1, 2 bytes:  number, signed, two's complement, low byte first
//   offset  3, 1 byte:   length of name (0..14), then 14 bytes of name
//   offset 18, 1 byte:   length of code (0..9), then 9 bytes of code
// The bytes behind a string's length are blanks in every record this system writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/short_string.h"

// The name of the alias table file, beside its source.
inline constexpr const char* kAliasTableName = "TEVO_USD.DAT";
inline constexpr std::uint16_t kAliasRecordSize = 28;
inline constexpr std::size_t kAliasNameCapacity = 14;
inline constexpr std::size_t kAliasCodeCapacity = 9;

struct AliasRecord {
  std::uint8_t kind = 0;
  std::int16_t number = 0;
  ShortString<kAliasNameCapacity> name;
  ShortString<kAliasCodeCapacity> code;
};

using AliasRecordBytes = unsigned char[kAliasRecordSize];

// kind 0, number 0, both strings empty: the placeholder header, and the state every
// source line starts from.
void ClearAliasRecord(AliasRecord& record);

// The 28 bytes of `record`, byte by byte; the bytes behind each string's length are
// always blanks, whatever the string held before.
void EncodeAliasRecord(const AliasRecord& record, AliasRecordBytes& bytes);

// The fields of 28 stored bytes. A stored length above a field's capacity counts as
// the capacity; the bytes behind the length are not looked at.
void DecodeAliasRecord(const AliasRecordBytes& bytes, AliasRecord& record);
// The same fields with the texts left where they are: views into `bytes`.
struct AliasRecordView {
  std::uint8_t kind = 0;
  std::int16_t number = 0;
  std::string_view name;
  std::string_view code;
};
AliasRecordView ViewAliasRecord(const AliasRecordBytes& bytes);
