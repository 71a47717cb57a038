// Host converter behind sjis.cpp, implemented once per host (sjis_posix.cpp,
// sjis_win32.cpp), and the UTF-8 decoder sjis.cpp lends them. Not for use by tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support_detail {

// Length of the well-formed UTF-8 sequence starting at s[i] (1..4), storing its code
// point; 0 when the bytes there are not well-formed UTF-8 (overlong forms, surrogates
// and values above U+10FFFF are rejected). Shared by every host.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp);

enum class Direction { kUtf8ToCp932, kCp932ToUtf8 };

// Converts the longest prefix of `in` that consists of complete characters
// the host converter accepts, appending the result to `out`. Returns the
// number of input bytes consumed; it is less than in.size() exactly when the
// byte at that offset starts a malformed, truncated or unmappable character.
// Output for a consumed prefix is complete (nothing is held back).
std::size_t HostConvert(Direction direction, std::string_view in, std::string& out);

}  // namespace test_support_detail
