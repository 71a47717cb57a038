/*
 * Converts an alias record to and from its 28 stored bytes. Encoding writes each field at a fixed
 * offset; decoding goes through ViewAliasRecord, which leaves the texts in the byte array, and
 * DecodeAliasRecord then copies them out. Both directions share the offsets below, but
 * formats/file_kind.cpp tests bytes 0, 3 and 18 by literal number and has to change with them.
 */
#include "formats/alias_record.h"

#include <cstring>
#include <string_view>

#include "text/bytes.h"

namespace {

constexpr std::size_t kKindOffset = 0;
constexpr std::size_t kNumberOffset = 1;
constexpr std::size_t kNameOffset = 3;
// Behind the name's length byte and 14 bytes: 3 + 1 + 14 = 18; the code then ends at 18 + 1 + 9 =
// 28.
constexpr std::size_t kCodeOffset = 18;
constexpr unsigned char kBlank = 0x20;

// A length byte at `offset`, then `capacity` bytes: the text, then blanks.
template <std::size_t Capacity>
void EncodeString(const ShortString<Capacity>& text, AliasRecordBytes& bytes, std::size_t offset) {
  static constexpr unsigned char kBlanks[16] = {kBlank, kBlank, kBlank, kBlank, kBlank, kBlank,
                                                kBlank, kBlank, kBlank, kBlank, kBlank, kBlank,
                                                kBlank, kBlank, kBlank, kBlank};
  // The memcpy below takes Capacity bytes from kBlanks, so a larger field needs a longer array.
  static_assert(Capacity <= sizeof kBlanks);
  bytes[offset] = static_cast<unsigned char>(text.size());
  // Blanks first, text over them: "AB" as a name becomes 2, 'A', 'B' and 12 blanks.
  std::memcpy(&bytes[offset + 1], kBlanks, Capacity);
  CopyBytes(&bytes[offset + 1], text.data(), text.size());
}

// The text of the string field at `offset`: its length (a stored length above the
// capacity counts as the capacity), and the bytes behind it.
template <std::size_t Capacity>
std::string_view StringAt(const AliasRecordBytes& bytes, std::size_t offset) {
  std::size_t length = bytes[offset];
  // Keeps the view inside its field: a stored 200 in the name would otherwise run past the
  // record's end.
  if (length > Capacity) length = Capacity;
  return std::string_view(reinterpret_cast<const char*>(&bytes[offset + 1]), length);
}

}  // namespace

void ClearAliasRecord(AliasRecord& record) {
  record.kind = 0;
  record.number = 0;
  record.name.Clear();
  record.code.Clear();
}

void EncodeAliasRecord(const AliasRecord& record, AliasRecordBytes& bytes) {
  bytes[kKindOffset] = record.kind;
  // Shifting the unsigned bits gives plain bytes for negative numbers too: -2 is 0xFFFE, stored as
  // FE FF.
  std::uint16_t bits = static_cast<std::uint16_t>(record.number);
  bytes[kNumberOffset] = static_cast<unsigned char>(bits & 0xFF);
  bytes[kNumberOffset + 1] = static_cast<unsigned char>(bits >> 8);
  EncodeString(record.name, bytes, kNameOffset);
  EncodeString(record.code, bytes, kCodeOffset);
}

AliasRecordView ViewAliasRecord(const AliasRecordBytes& bytes) {
  AliasRecordView view;
  view.kind = bytes[kKindOffset];
  std::uint16_t bits =
      static_cast<std::uint16_t>(bytes[kNumberOffset] | (bytes[kNumberOffset + 1] << 8));
  view.number = static_cast<std::int16_t>(bits);
  view.name = StringAt<kAliasNameCapacity>(bytes, kNameOffset);
  view.code = StringAt<kAliasCodeCapacity>(bytes, kCodeOffset);
  return view;
}

void DecodeAliasRecord(const AliasRecordBytes& bytes, AliasRecord& record) {
  AliasRecordView view = ViewAliasRecord(bytes);
  record.kind = view.kind;
  record.number = view.number;
  record.name.Assign(view.name);
  record.code.Assign(view.code);
}
