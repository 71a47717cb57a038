// Short strings: byte strings of a fixed capacity with their length beside them.
//
// Every line, token, path and record text the tools handle is a short string. The
// storage is part of the object (no heap); assigning a longer value keeps its first
// `Capacity` bytes. Lengths and positions count bytes, from 1 where a position is
// asked for: a double-byte Shift-JIS character is simply two bytes here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/bytes.h"

// Longest text that fits a line, a token or a record field holder.
inline constexpr std::size_t kShortCapacity = 255;
// Longest file name the tools pass to the host. Longer than any name the host accepts
// (4096 bytes is refused by POSIX and Win32 alike), so a name is never cut to a shorter,
// different one that exists.
inline constexpr std::size_t kPathCapacity = 4096;

template <std::size_t Capacity>
class ShortString {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  ShortString() = default;
  // Holds the first `Capacity` bytes of `text`.
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit by design.

  template <std::size_t Other>
  ShortString(const ShortString<Other>& other) {  // NOLINT: cuts like any assignment.
    Assign(other.view());
  }
  // Copies carry the content only, not the unused rest of the storage.
  ShortString(const ShortString& other) { Assign(other.view()); }
  ShortString& operator=(const ShortString& other) {
    if (this != &other) Assign(other.view());
    return *this;
  }

  // Replaces the content with the first `Capacity` bytes of `text` (which may lie in
  // this string itself, as a part of it).
  void Assign(std::string_view text) {
    length_ = text.size() < Capacity ? text.size() : Capacity;
    if (length_ > 0) MoveBytes(bytes_, text.data(), length_);
  }
  // Appends as much of `text` as still fits.
  void Append(std::string_view text) {
    std::size_t n = text.size() < Capacity - length_ ? text.size() : Capacity - length_;
    if (n > 0) MoveBytes(bytes_ + length_, text.data(), n);
    length_ += n;
  }
  void Append(unsigned char byte) {
    if (length_ < Capacity) bytes_[length_++] = byte;
  }
  void Clear() { length_ = 0; }
  // Keeps the first `n` bytes (no effect when the string is not longer).
  void Truncate(std::size_t n) {
    if (n < length_) length_ = n;
  }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  bool full() const { return length_ == Capacity; }
  // Byte at 1-based `position` (1 <= position <= size()).
  unsigned char At(std::size_t position) const { return bytes_[position - 1]; }
  const unsigned char* data() const { return bytes_; }
  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_), length_);
  }

 private:
  std::size_t length_ = 0;
  unsigned char bytes_[Capacity];  // the first length_ bytes are the content
};

using ShortText = ShortString<kShortCapacity>;
using PathText = ShortString<kPathCapacity>;

// `first` followed by `second`, cut to the capacity of the result.
template <std::size_t Capacity = kShortCapacity>
ShortString<Capacity> Join(std::string_view first, std::string_view second) {
  ShortString<Capacity> result(first);
  result.Append(second);
  return result;
}
