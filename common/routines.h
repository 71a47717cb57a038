// The small kit every tool is built from: tokens, fixed-width fields, the existence
// test, the directory of a path, the Shift-JIS lead-byte test, the error channel and
// the announce-or-ask step before an output file is created.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/io.h"
#include "common/short_string.h"

// Takes the first token off the front of `line` into `token`. Tokens are separated by
// blanks (0x20) and tabs (0x09) only; the separators in front are dropped and exactly
// the one separator that ends the token is consumed with it. On a line with no token
// left, `token` and `line` both become empty.
void NextToken(ShortText& line, ShortText& token);

// `text` filled with blanks or cut (byte-wise) to exactly `width` bytes; empty for a
// width of 0 or less, at most 255 bytes.
ShortText PadField(std::string_view text, int width);

// True when `path` names a file that exists and can be opened for reading; any
// failure of the test is false (a refusal), except a file another run holds (32),
// which stops the tool through the run-time error stop at 0001:0007. Leaves no
// failure pending; a directory is no file.
bool FileExists(std::string_view path);

// `path` up to and including its last directory separator (a backslash or a slash),
// or the empty string. A 0x5C that is the second byte of a double-byte character is
// part of that character, not a separator.
PathText DirectoryOf(std::string_view path);

// True when the byte at 1-based `position` (1 <= position <= text.size()) is the first
// byte of a double-byte Shift-JIS character: the run of lead-range bytes (0x81..0x9F,
// 0xE0..0xFC) that ends there has an odd length.
bool IsLeadByteAt(std::string_view text, std::size_t position);

// Opens the error channel on handle 2; every write to it is delivered at once.
void OpenErrorChannel();

// Writes a tool's two banner lines on the error channel: `title`, then `version`
// followed by the maker's notice. The lines are checked at `first` and at the site
// after it.
void WriteBanner(std::string_view title, std::string_view version, CheckSite first);

// Answers a first argument that asks for help ("--help" or "-h", and "/?" where the
// host's own programs take it) or for the version ("--version"): writes the banner
// lines (`title`, then `version` and the maker's notice) on standard output, for help
// followed by `usage` (whole lines, each ended with CR LF), and ends the process with
// exit code 0. Nothing goes to standard error. Returns at once for any other first
// argument and for none, so "./--help" still names a file. Call it first in a tool's
// run, before its banner.
void AnswerHelpOrVersion(std::string_view title, std::string_view version, std::string_view usage);

// Writes `first` and `second` as one line on the error channel, checked at `site`.
void WriteErrorLine(std::string_view first, std::string_view second, CheckSite site);

// Writes `host_text` (bytes from the host, such as a path; see WriteHostText) and
// `second` as one line on the error channel, checked at `site`.
void WriteHostErrorLine(std::string_view host_text, std::string_view second, CheckSite site);

// Announces a new output file, or asks before an existing one is replaced and returns
// only for the answer "Y" or "y" (a whole line from standard input); any other
// answer, or the end of standard input, ends the process with exit code 1. Only "no
// such file" (2, 3) counts as absent: any other failure of the existence test ends
// the run through the run-time error stop at 0001:0006 before anything is written.
void ConfirmOverwrite(std::string_view path);
// The existence test of ConfirmOverwrite on its own: true for an existing file, false
// for "no such file"; any other failure stops the run at 0001:0006.
bool OutputExists(std::string_view path);
// ConfirmOverwrite with the answer of OutputExists taken earlier: announces when
// `exists` is false, asks otherwise.
void ConfirmOverwrite(std::string_view path, bool exists);
