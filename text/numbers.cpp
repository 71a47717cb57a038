#include "text/numbers.h"

#include <cstring>

namespace {

// "00" to "99": two digits per division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

char* FormatAnyIntegerInto(char* out, std::int64_t value, int width) {
  // The magnitude unsigned (the most negative value included), its count of digits, and
  // the blanks in front; then the digits from the right, two per division, in 32 bits
  // while the rest fits.
  std::uint64_t rest =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (rest < 1000000 && width <= 16) {
    // Below a million, by table: the digits in one or two groups of three, each copied
    // as four bytes (the byte behind the text is overwritten or left behind its end;
    // with a width of at most 16, all of it lies within the 20 bytes of room).
    auto small = static_cast<std::uint32_t>(rest);
    std::uint32_t high = small / 1000;
    const char* low = &kDigitTriples[4 * (small - high * 1000)];
    const char* first = high != 0 ? &kDigitTriples[4 * high] : low;
    int shown = first[3];
    int pad = width - shown - (high != 0 ? 3 : 0) - (value < 0 ? 1 : 0);
    if (pad > 0) {
      std::memcpy(out, "        ", 8);
      if (pad > 8) std::memset(out + 8, ' ', static_cast<std::size_t>(pad - 8));
      out += pad;
    }
    if (value < 0) *out++ = '-';
    std::memcpy(out, first + 3 - shown, 4);
    out += shown;
    if (high != 0) {
      std::memcpy(out, low, 4);
      out += 3;
    }
    return out;
  }
  int digits = 1;
  for (std::uint64_t power = 10; digits < 20 && rest >= power; power *= 10) ++digits;
  int pad = width - digits - (value < 0 ? 1 : 0);
  if (pad > 0) {
    // A few blanks as one 8-byte store (the room is at least 20 bytes); the digits
    // overwrite what lies behind the blanks.
    if (pad <= 8) {
      std::memcpy(out, "        ", 8);
    } else {
      std::memset(out, ' ', static_cast<std::size_t>(pad));
    }
    out += pad;
  }
  if (value < 0) *out++ = '-';
  char* end = out + digits;
  char* at = end;
  while (rest > 0xFFFFFFFFu) {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  std::uint32_t small = static_cast<std::uint32_t>(rest);
  while (small >= 100) {
    std::uint32_t pair = small % 100 * 2;
    small /= 100;
    *--at = kDigitPairs[pair + 1];
    *--at = kDigitPairs[pair];
  }
  if (small >= 10) {
    *--at = kDigitPairs[small * 2 + 1];
    *--at = kDigitPairs[small * 2];
  } else {
    *--at = static_cast<char>('0' + small);
  }
  return end;
}

ShortText FormatInteger(std::int64_t value, int width) {
  char digits[24];
  int n = 0;
  // The magnitude is taken digit by digit from the negative side, so the most
  // negative value needs no special case.
  std::int64_t rest = value < 0 ? value : -value;
  do {
    digits[n++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits[n++] = '-';
  ShortText text;
  for (int i = n; i < width; ++i) text.Append(static_cast<unsigned char>(' '));
  while (n > 0) text.Append(static_cast<unsigned char>(digits[--n]));
  return text;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

ParsedInteger Reject(std::size_t index) {
  return ParsedInteger{0, static_cast<std::uint16_t>(index + 1), 0};
}

}  // namespace

ParsedInteger ParseAnyInteger(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;  // 0-based index of the byte looked at
  while (i < n && text[i] == ' ') ++i;
  if (i == n) return Reject(n);
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
    if (i == n) return Reject(n);
  }
  std::uint32_t magnitude = 0;
  if (text[i] == '$') {
    ++i;
    if (i == n) return Reject(n);
    for (; i < n && HexDigit(text[i]) >= 0; ++i) {
      if (magnitude > 0x0FFFFFFFu) return Reject(i);
      magnitude = magnitude * 16 + static_cast<std::uint32_t>(HexDigit(text[i]));
    }
  } else {
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      std::uint32_t digit = static_cast<std::uint32_t>(text[i] - '0');
      if (magnitude > (2147483647u - digit) / 10) return Reject(i);
      magnitude = magnitude * 10 + digit;
    }
  }
  if (i < n) return Reject(i);
  std::int64_t written = negative ? -static_cast<std::int64_t>(magnitude) : magnitude;
  if (negative) magnitude = 0u - magnitude;
  return ParsedInteger{static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude & 0xFFFF)), 0,
                       written};
}
