// The two files routepak writes and routelst reads, defined once: the route listing
// TEVO_USD.RT (one fixed-width text line per route entry) and the route data file
// TEVO_URT.DAT (the values, 2 bytes each, in source order).
//
// A listing line is 37 bytes and CR LF: the code left-aligned in 11 bytes, the name
// left-aligned in 16 bytes (both filled with blanks), the kind right-aligned in 4 and
// the start index (the number of the route's first value, from 1) right-aligned in 6.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr const char* kRouteListingName = "TEVO_USD.RT";
inline constexpr const char* kRouteDataName = "TEVO_URT.DAT";

// The bytes a route entry keeps of its code and name tokens.
inline constexpr std::size_t kRouteCodeCapacity = 9;
inline constexpr std::size_t kRouteNameCapacity = 14;

// The fields of a listing line, their widths in bytes, and the line without its line end.
inline constexpr int kListingCodeWidth = 11;
inline constexpr int kListingNameWidth = 16;
inline constexpr int kListingKindWidth = 4;
inline constexpr int kListingStartWidth = 6;
inline constexpr std::size_t kListingLineSize =
    kListingCodeWidth + kListingNameWidth + kListingKindWidth + kListingStartWidth;
// Every listing line ends with CR LF.
inline constexpr unsigned char kListingLineEnd[2] = {0x0D, 0x0A};

// The largest start index a listing line can hold (a signed 16-bit field).
inline constexpr std::int64_t kLargestStartIndex = 32767;

// A value of the data file: a signed 16-bit number, two's complement, low byte first.
inline constexpr std::uint16_t kRouteValueSize = 2;
using RouteValueBytes = unsigned char[kRouteValueSize];

constexpr void EncodeRouteValue(std::int16_t value, RouteValueBytes& bytes) {
  std::uint16_t bits = static_cast<std::uint16_t>(value);
  bytes[0] = static_cast<unsigned char>(bits & 0xFF);
  bytes[1] = static_cast<unsigned char>(bits >> 8);
}

constexpr std::int16_t DecodeRouteValue(const RouteValueBytes& bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}
