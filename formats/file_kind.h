// What kind of file a checker was given, told by its content and never by its name:
// a route listing (its first line is 37 bytes and CR LF with a kind and a start index
// in their columns), an alias
// table (a whole number of 28-byte records behind a header record as aliaspak writes
// it), other bytes of which a quarter or more are 0x00 (no text: UTF-16, binary
// values), or text (a source).
#pragma once

#include <cstddef>
#include <cstdint>

enum class FileKind : std::uint8_t { kText, kRouteListing, kAliasTable, kBinary };

// The first bytes to look at; fewer when the file is shorter.
inline constexpr std::size_t kFileKindBytes = 128;

// Judges a file of `size` bytes by its first `count` bytes (count = min(size, 128)).
FileKind JudgeFileKind(const unsigned char* first, std::size_t count, std::int64_t size);
