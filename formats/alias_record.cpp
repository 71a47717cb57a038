/*
 * Converts an alias record between its struct and its 28 stored bytes. Both directions go field by
 * field through the offsets below, so neither struct padding nor the host's byte order reaches the
 * file. A change to an offset has to be matched by the layout in the header.
 */
#include "formats/alias_record.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kKindOffset = 0;
constexpr std::size_t kNumberOffset = 1;
constexpr std::size_t kNameOffset = 3;
constexpr std::size_t kCodeOffset = 18;
constexpr unsigned char kBlank = 0x20;

// A length byte at `offset`, then `capacity` bytes: the text, then blanks.
template <std::size_t Capacity>
void EncodeString(const ShortString<Capacity>& text, AliasRecordBytes& bytes, std::size_t offset) {
  bytes[offset] = static_cast<unsigned char>(text.size());
  // All Capacity bytes are blanked before the copy, so a shorter text leaves nothing of the
  // buffer's earlier content behind it.
  std::memset(&bytes[offset + 1], kBlank, Capacity);
  if (!text.empty()) std::memcpy(&bytes[offset + 1], text.data(), text.size());
}

template <std::size_t Capacity>
void DecodeString(const AliasRecordBytes& bytes, std::size_t offset, ShortString<Capacity>& text) {
  std::size_t length = bytes[offset];
  // A length byte can say up to 255; uncapped, the code field would be read past byte 27, the
  // record's last.
  if (length > Capacity) length = Capacity;
  text.Assign(std::string_view(reinterpret_cast<const char*>(&bytes[offset + 1]), length));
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
  // Split as unsigned bits: -2 is 0xFFFE and is stored as FE FF.
  std::uint16_t bits = static_cast<std::uint16_t>(record.number);
  bytes[kNumberOffset] = static_cast<unsigned char>(bits & 0xFF);
  bytes[kNumberOffset + 1] = static_cast<unsigned char>(bits >> 8);
  EncodeString(record.name, bytes, kNameOffset);
  EncodeString(record.code, bytes, kCodeOffset);
}

void DecodeAliasRecord(const AliasRecordBytes& bytes, AliasRecord& record) {
  record.kind = bytes[kKindOffset];
  std::uint16_t bits =
      static_cast<std::uint16_t>(bytes[kNumberOffset] | (bytes[kNumberOffset + 1] << 8));
  record.number = static_cast<std::int16_t>(bits);
  DecodeString(bytes, kNameOffset, record.name);
  DecodeString(bytes, kCodeOffset, record.code);
}
