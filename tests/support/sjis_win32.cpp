// Win32 backend for the CP932 <-> UTF-8 helpers: MultiByteToWideChar and
// WideCharToMultiByte with code page 932, without best-fit mappings.
#include <windows.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/sjis_host.h"

namespace test_support_detail {
namespace {

constexpr UINT kCp932 = 932;

// Narrow strings in a test are code-page bytes everywhere: a path built from Sjis()
// bytes must name the file the tools open through the ANSI API. std::filesystem
// converts narrow strings with the C runtime's multibyte code page, which starts out
// as the "C" locale's; make it the ANSI code page before any test runs.
const bool kCodePageLocale = [] {
  std::string locale(1, '.');
  locale.append(std::to_string(GetACP()));  // not operator+: a false -Wrestrict in g++ 12 -O3
  if (std::setlocale(LC_CTYPE, locale.c_str()) == nullptr) {
    std::fprintf(stderr, "test_support: setlocale(LC_CTYPE, \"%s\") failed\n", locale.c_str());
    std::abort();
  }
  return true;
}();

bool IsLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrail(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Length of the CP932 character at in[i] by its form alone (1 or 2), or 0 when no
// character starts there: 0x80, 0xA0 and 0xFD..0xFF are undefined single bytes, and a
// lead byte needs a trail byte behind it. Windows maps some of these to private code
// points; they are refused here so that both hosts decode the same bytes.
std::size_t Cp932Length(std::string_view in, std::size_t i) {
  const auto b = static_cast<unsigned char>(in[i]);
  if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) return 1;
  if (!IsLead(b)) return 0;
  if (i + 1 >= in.size() || !IsTrail(static_cast<unsigned char>(in[i + 1]))) return 0;
  return 2;
}

// Length of the well-formed UTF-8 sequence at in[i] (1..4), or 0.
std::size_t Utf8Length(std::string_view in, std::size_t i) {
  char32_t cp;
  return DecodeUtf8(in, i, cp);
}

// Converts all of `in` (well-formed in its encoding) or nothing; true on success.
bool ToWide(UINT code_page, std::string_view in, std::wstring& wide) {
  wide.clear();
  if (in.empty()) return true;
  const DWORD flags = MB_ERR_INVALID_CHARS;
  const int n =
      MultiByteToWideChar(code_page, flags, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(code_page, flags, in.data(), static_cast<int>(in.size()), wide.data(),
                             n) == n;
}

bool FromWide(UINT code_page, const std::wstring& wide, std::string& out) {
  out.clear();
  if (wide.empty()) return true;
  // The default-character report exists only for code pages other than UTF-8.
  BOOL used_default = FALSE;
  BOOL* report = code_page == CP_UTF8 ? nullptr : &used_default;
  const DWORD flags = code_page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, report);
  if (n <= 0 || used_default) return false;
  out.resize(static_cast<std::size_t>(n));
  return WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()),
                             out.data(), n, nullptr, report) == n &&
         !used_default;
}

// One conversion of well-formed `in` from `from` to `to`; false when a character has
// no mapping.
bool ConvertWhole(UINT from, UINT to, std::string_view in, std::string& out) {
  std::wstring wide;
  return ToWide(from, in, wide) && FromWide(to, wide, out);
}

}  // namespace

std::size_t HostConvert(Direction direction, std::string_view in, std::string& out) {
  (void)kCodePageLocale;
  const bool to_cp932 = direction == Direction::kUtf8ToCp932;
  const UINT from = to_cp932 ? CP_UTF8 : kCp932;
  const UINT to = to_cp932 ? kCp932 : CP_UTF8;
  // The longest prefix of characters that are well-formed in the source encoding.
  std::size_t formed = 0;
  while (formed < in.size()) {
    const std::size_t len = to_cp932 ? Utf8Length(in, formed) : Cp932Length(in, formed);
    if (len == 0) break;
    formed += len;
  }
  std::string converted;
  if (ConvertWhole(from, to, in.substr(0, formed), converted)) {
    out += converted;
    return formed;
  }
  // Some character there has no mapping: go one character at a time up to it.
  std::size_t done = 0;
  while (done < formed) {
    const std::size_t len = to_cp932 ? Utf8Length(in, done) : Cp932Length(in, done);
    if (!ConvertWhole(from, to, in.substr(done, len), converted)) break;
    out += converted;
    done += len;
  }
  return done;
}

}  // namespace test_support_detail
