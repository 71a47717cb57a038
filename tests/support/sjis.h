// Encoding helpers for tests: building CP932 (Shift-JIS) byte strings from
// readable UTF-8 literals, and rendering arbitrary bytes for failure messages.
#pragma once

#include <string>
#include <string_view>

#include "support/call_site.h"

// Converts UTF-8 text to CP932 bytes.
//
// Only characters that survive a CP932 round trip are accepted: a character
// the host converter would map one-way (e.g. U+00A5 to 0x5C, U+2212 to 0x817C,
// U+301C to 0x8160) is treated like one CP932 lacks, so a test never depends
// on a lossy host-specific mapping. Such a character, or malformed UTF-8,
// fails the running test (reported at the caller's line) and is replaced by
// '?' in the result; when no test is running the process is aborted instead.
std::string Sjis(std::string_view utf8, CallSite where = CallSite::Current());

// Converts CP932 bytes to UTF-8 for readable failure messages. A byte that
// does not start a decodable CP932 character is rendered as \xNN (upper-case
// hex) and decoding resumes at the next byte. Never fails.
std::string Utf8(std::string_view cp932);

// Printable form of arbitrary bytes for assertion messages. Valid UTF-8 is
// rendered as-is, except: \r \n \t are written as those escapes, a backslash
// as \\, every other C0/C1 control or DEL and every byte that is not part of
// a valid UTF-8 sequence as \xNN (upper-case hex). The result is unambiguous
// and contains no control characters.
std::string Show(std::string_view bytes);
