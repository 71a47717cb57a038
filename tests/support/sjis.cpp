/*
 * Converts test text between UTF-8 and CP932 and renders bytes for messages, on top of
 * HostConvert, which each host implements. Sjis is strict and reports what CP932 cannot carry,
 * while Utf8 and Show escape what they cannot decode and go on. DecodeUtf8 steps through text one
 * character at a time for Sjis and Show. HostConvert appends to its output and stops at the first
 * bad character, so callers start from an empty string or rely on the appending.
 */
#include "support/sjis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/sjis_host.h"

using test_support_detail::DecodeUtf8;
using test_support_detail::Direction;
using test_support_detail::HostConvert;

namespace test_support_detail {

// Length of the well-formed UTF-8 sequence starting at s[i] (1..4), storing
// its code point; 0 when the bytes there are not well-formed UTF-8
// (overlong forms, surrogates and values above U+10FFFF are rejected).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  // The caller must pass i below s.size(), since the first byte is read unchecked. The code point
  // may be overwritten even when the result is 0.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  // The smallest code point that needs this length. C0 AF decodes to 0x2F, below 0x80, and is
  // refused as overlong.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text must be refused before the loop reads past it.
  if (s.size() - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace test_support_detail

namespace {

// Taking an unsigned char keeps 0x95 from being sign-extended, so it prints as two digits.
void AppendHex(std::string& out, unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  out += buf;
}

std::string CodePointName(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// True when `utf8` (one character) converts to CP932 and back unchanged.
bool RoundTrips(std::string_view utf8, std::string& cp932) {
  cp932.clear();
  if (HostConvert(Direction::kUtf8ToCp932, utf8, cp932) != utf8.size()) return false;
  std::string back;
  return HostConvert(Direction::kCp932ToUtf8, cp932, back) == cp932.size() && back == utf8;
}

}  // namespace

std::string Sjis(std::string_view utf8, CallSite where) {
  // Fast path: the whole text converts and decodes back to itself. Both
  // conversions are stateless and run from the start, so this holds exactly
  // when every character round-trips on its own.
  std::string result;
  if (HostConvert(Direction::kUtf8ToCp932, utf8, result) == utf8.size()) {
    std::string back;
    if (HostConvert(Direction::kCp932ToUtf8, result, back) == result.size() && back == utf8) {
      return result;
    }
  }

  // Slow path: go character by character to name each offender.
  result.clear();
  std::string problems;
  int problem_count = 0;
  std::string one;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8, i, cp);
    std::string what;
    if (len == 0) {
      what = "malformed UTF-8 byte ";
      AppendHex(what, static_cast<unsigned char>(utf8[i]));
    } else if (RoundTrips(utf8.substr(i, len), one)) {
      result += one;
      i += len;
      continue;
    } else {
      what =
          CodePointName(cp) + " '" + std::string(utf8.substr(i, len)) + "' has no CP932 round trip";
    }
    // Only the first eight offenders are spelled out, but the count goes on: eleven give eight
    // lines and "... 3 more".
    if (++problem_count <= 8) problems += "\n  at byte " + std::to_string(i) + ": " + what;
    result += '?';
    // A malformed byte is skipped alone so that the next one is judged afresh; a whole character
    // is skipped at once. In "a€b" the offender at byte 1 is three bytes long, so work resumes at
    // byte 4 and the result is "a?b".
    i += len == 0 ? 1 : len;
  }
  if (problem_count > 8) problems += "\n  ... " + std::to_string(problem_count - 8) + " more";

  const std::string message =
      "Sjis(\"" + Show(utf8) + "\"): text is not representable in CP932:" + problems;
  if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << message;
  } else {
    std::fprintf(stderr, "%s:%u: %s\n", where.file_name(), static_cast<unsigned>(where.line()),
                 message.c_str());
    std::abort();
  }
  return result;
}

std::string Utf8(std::string_view cp932) {
  std::string out;
  std::size_t i = 0;
  while (i < cp932.size()) {
    // Each round appends the decodable prefix, then escapes the byte that stopped it, so the loop
    // always advances. For 41 FF 42 it takes "A", escapes FF and starts again at "B".
    i += HostConvert(Direction::kCp932ToUtf8, cp932.substr(i), out);
    if (i < cp932.size()) AppendHex(out, static_cast<unsigned char>(cp932[i++]));
  }
  return out;
}

std::string Show(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(bytes, i, cp);
    // For 95 5C the first byte is escaped alone, and 5C is then read as a backslash and doubled.
    if (len == 0) {
      AppendHex(out, static_cast<unsigned char>(bytes[i++]));
      continue;
    }
    if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\\') {
      out += "\\\\";
    } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      // A C1 control takes two bytes in UTF-8, and each is escaped: U+0085 becomes \xC2\x85.
      for (std::size_t k = 0; k < len; ++k)
        AppendHex(out, static_cast<unsigned char>(bytes[i + k]));
    } else {
      out.append(bytes.substr(i, len));
    }
    i += len;
  }
  return out;
}
