// Host converter behind sjis.cpp; implemented once per host
// (sjis_posix.cpp, sjis_win32.cpp). Not for use by tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support_detail {

enum class Direction { kUtf8ToCp932, kCp932ToUtf8 };

// Converts the longest prefix of `in` that consists of complete characters
// the host converter accepts, appending the result to `out`. Returns the
// number of input bytes consumed; it is less than in.size() exactly when the
// byte at that offset starts a malformed, truncated or unmappable character.
// Output for a consumed prefix is complete (nothing is held back).
std::size_t HostConvert(Direction direction, std::string_view in, std::string& out);

}  // namespace test_support_detail
