// How a compiler or checker reads its source: judged as a whole before anything is
// asked, created or emptied (a file on a disk), or by a byte-order mark as it is read
// once (a pipe); the compilers' note on a source read as UTF-8 and their stop at a
// character that has no Shift-JIS form (exit code kExitUnconvertible).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/io.h"
#include "text/utf8.h"

struct SourceJudgement {
  SourceBytes bytes = SourceBytes::kAsIs;  // to set on the stream that reads the source
  bool read_once = false;                  // no file on a disk: a second open reads no more
  // For a file judged whole and read as UTF-8: the first fault of its conversion.
  SourceFault fault;
};

// Judges the source `name` (opened and closed at the sites given, also to learn whether
// it can be read twice): with TEVO_ENCODING=Shift_JIS it is read as it is; else a
// file on a disk is read once as raw blocks (opened, read and closed at the sites
// given) and read as UTF-8 when it starts with EF BB BF or is all valid UTF-8 with a
// sequence of three or four bytes; any other source is decided by a mark as it is read.
// A failure of the pass stops the run at its site, before anything is created.
SourceJudgement JudgeSource(std::string_view name, CheckSite open, CheckSite read, CheckSite close);

// What a fault is, as a piece of a message: 「文字 U+20BB7 は Shift_JIS にありません。」,
// 「UTF-8 として読めないバイト 0xE6 があります。」 or the source's cut last character.
void WriteSourceFault(TextStream& stream, const SourceFault& fault);

// The first bytes of the file `name` (up to `room`) and its length, read as a record
// file, for words on a terminal about what kind of file it is: a failure on the way is
// no stop and leaves nothing pending (false: no words). Only where the error channel
// is a terminal (ErrorChannelOnTerminal), so that nothing else changes.
bool PeekFileStart(std::string_view name, unsigned char* first, std::uint32_t room,
                   std::uint32_t* count, std::int64_t* size);
bool ErrorChannelOnTerminal();

// The compilers' note on the error channel: "<name> を UTF-8 のテキストとして読みます。…"
void NoteReadAsUtf8(std::string_view name, CheckSite site);

// The compilers' stop at a fault of the conversion: the message naming the line and the
// character (U+XXXX) or the byte, then the end with exit code kExitUnconvertible.
[[noreturn]] void StopAtSourceFault(std::string_view name, const SourceFault& fault,
                                    CheckSite site);

// For a compiler reading a source whose encoding a mark decides: notes, once, that it
// is read as UTF-8 (`*noted` tells whether that was said), and stops at a fault met.
void FollowSource(TextStream& source, std::string_view name, bool* noted, CheckSite site);
