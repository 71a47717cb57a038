#include "formats/file_kind.h"

#include <string_view>

#include "formats/alias_record.h"
#include "formats/route_files.h"
#include "formats/route_listing.h"

namespace {

// Record 0 of a table as aliaspak writes it: kind 0, both strings empty (the number is
// the count, any value).
bool IsHeaderRecord(const unsigned char* record) {
  return record[0] == 0 && record[3] == 0 && record[18] == 0;
}

bool HasBlankFill(const unsigned char* record) {
  for (std::size_t i = 4; i < kAliasRecordSize; ++i) {
    if (i != 18 && record[i] != ' ') return false;
  }
  return true;
}

bool IsListingLine(const unsigned char* first, std::size_t count) {
  if (count < kListingLineSize + 2) return false;
  if (first[kListingLineSize] != kListingLineEnd[0] ||
      first[kListingLineSize + 1] != kListingLineEnd[1]) {
    return false;
  }
  for (std::size_t i = 0; i < kListingLineSize; ++i) {
    if (first[i] == 0x0D || first[i] == 0x0A || first[i] == 0x00) return false;
  }
  ListingLine line =
      ParseListingLine(std::string_view(reinterpret_cast<const char*>(first), kListingLineSize));
  // The numbers in their columns decide; a code or name field routepak would not write
  // is the listing check's finding.
  return line.kind_parsed && line.start_parsed;
}

}  // namespace

FileKind JudgeFileKind(const unsigned char* first, std::size_t count, std::int64_t size) {
  // A table cut short (its length no multiple of 28) is still one when its header has
  // the blank fill aliaspak writes.
  if (size >= kAliasRecordSize && count >= kAliasRecordSize && IsHeaderRecord(first) &&
      (size % kAliasRecordSize == 0 || HasBlankFill(first))) {
    return FileKind::kAliasTable;
  }
  if (IsListingLine(first, count)) return FileKind::kRouteListing;
  // Text in two-byte units (UTF-16) or binary values: a quarter of the bytes or more
  // are 0x00. A stray 0x00 in a source leaves it a source.
  std::size_t zeros = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (first[i] == 0x00) ++zeros;
  }
  return count > 0 && zeros * 4 >= count ? FileKind::kBinary : FileKind::kText;
}
