#include "text/routines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/bytes.h"

namespace {

bool IsSeparator(unsigned char byte) {
  return byte == 0x20 || byte == 0x09;
}

}  // namespace

const unsigned char* FindByteBelow(const unsigned char* at, const unsigned char* end,
                                   unsigned char limit) {
  if constexpr (std::endian::native == std::endian::little) {
    // In (group - limit * ones) & ~group & highs the lowest set bit is that of the first
    // byte below `limit`: below it no byte borrows, and a byte of 0x80 or more is masked.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t below = kOnes * limit;
    while (end - at >= 8) {
      std::uint64_t group;
      std::memcpy(&group, at, 8);
      std::uint64_t found = (group - below) & ~group & kHighs;
      if (found != 0) return at + std::countr_zero(found) / 8;
      at += 8;
    }
  }
  while (at < end && *at >= limit) ++at;
  return at;
}

std::string_view NextToken(std::string_view& rest) {
  const char* at = rest.data();
  const char* end = at + rest.size();
  while (at < end && IsSeparator(static_cast<unsigned char>(*at))) ++at;
  // The token ends at a separator; bytes below 0x21 are the only candidates.
  const char* token_end = at;
  for (;;) {
    token_end = reinterpret_cast<const char*>(
        FindByteBelow(reinterpret_cast<const unsigned char*>(token_end),
                      reinterpret_cast<const unsigned char*>(end), 0x21));
    if (token_end == end || IsSeparator(static_cast<unsigned char>(*token_end))) break;
    ++token_end;
  }
  std::string_view token(at, static_cast<std::size_t>(token_end - at));
  // One separator, the one that ended the token, goes with it.
  const char* next = token_end < end ? token_end + 1 : token_end;
  rest = std::string_view(next, static_cast<std::size_t>(end - next));
  return token;
}

void NextToken(ShortText& line, ShortText& token) {
  std::string_view rest = line.view();
  token.Assign(NextToken(rest));
  line.Assign(rest);  // moves the rest to the front, within the line
}

ShortText PadField(std::string_view text, int width) {
  ShortText field(text);
  while (!field.full() && static_cast<long>(field.size()) < width) {
    field.Append(static_cast<unsigned char>(' '));
  }
  field.Truncate(width > 0 ? static_cast<std::size_t>(width) : 0);
  return field;
}

// Out of line: inlined where a caller's short field is known, a compiler would warn of a
// fill that never happens.
[[gnu::noinline]] void FillBlanks(char* out, std::size_t n) {
  std::memset(out, ' ', n);
}

PathText DirectoryOf(std::string_view path) {
  std::size_t end = path.size();  // bytes up to and including the last separator
  for (; end >= 1; --end) {
    unsigned char byte = static_cast<unsigned char>(path[end - 1]);
    if (byte == '/') break;
    // A backslash behind a lead byte is the second half of that character.
    if (byte == '\\' && !(end >= 2 && IsLeadByteAt(path, end - 1))) break;
  }
  return PathText(path.substr(0, end));
}

bool IsLeadByteAt(std::string_view text, std::size_t position) {
  std::size_t run = 0;
  for (std::size_t i = position;
       i >= 1 && IsShiftJisLeadByte(static_cast<unsigned char>(text[i - 1])); --i) {
    ++run;
  }
  return run % 2 == 1;
}
