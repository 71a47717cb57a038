// How a compiler or checker reads its source: judged as a whole before anything is
// asked, created or emptied (a file on a disk), or by a byte-order mark as it is read
// once (a pipe); the compilers' note on a source read as UTF-8 and their stop at a
// character that has no Shift-JIS form (exit code kExitUnconvertible).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/io.h"
#include "text/utf8.h"

struct SourceJudgement {
  SourceBytes bytes = SourceBytes::kAsIs;  // to set on the stream that reads the source
  bool read_once = false;                  // no file on a disk: a second open reads no more
  // For a file judged whole and read as UTF-8: the first fault of its conversion.
  SourceFault fault;
  // For a pipe judged by its first block (FirstBlock): what the block said, where the
  // source went on behind it.
  FirstBlockJudgement first_block = FirstBlockJudgement::kNone;
};

// Room for the first block of a source read once, as a checker judges it: `bytes` has
// room for kFirstBlockSize bytes (static storage); JudgeSource fills `count` of them
// and tells whether the source ended within them (`ends`). `read` is false where
// nothing was read (a file on a disk, TEVO_ENCODING=Shift_JIS).
struct FirstBlock {
  unsigned char* bytes = nullptr;
  std::uint32_t count = 0;
  bool ends = false;
  bool read = false;
};

// Opens the source `name` into `stream` (checked at `open`, with the question whether
// it is a file on a disk) and judges it: with TEVO_ENCODING=Shift_JIS it is read as it
// is; else a file on a disk is read once as raw blocks (checked at `read`) and read as
// UTF-8 when it starts with EF BB BF or is all valid UTF-8 with a sequence of three or
// four bytes; any other source (a pipe, a FIFO) is decided by a mark as it is read, and
// nothing of it is read here. A failure of the pass stops the run at its site, before
// anything is created. The stream stays open: RewindText(stream, judgement.bytes)
// starts the reading, so the bytes read are those judged, through the one handle,
// whatever is renamed over the name meanwhile.
// With `first` (the checkers), a pipe is judged by its first block instead: its first
// kFirstBlockSize bytes (or all of it, where it is shorter) are read into `first` with
// requests checked at `read`, and judged as a file is, a sequence cut at the block's
// end counted valid where the pipe goes on; the reading then takes the block first
// (ReadLeadFirst behind RewindText).
SourceJudgement JudgeSource(TextStream& stream, std::string_view name, CheckSite open,
                            CheckSite read, FirstBlock* first = nullptr);

// Where a compiler's source preparation checks its lines.
struct SourceSites {
  CheckSite same_file;  // a refusal of an output that is the source or a standard stream
  CheckSite open;       // the judging pass's open
  CheckSite read;       // its reading
  CheckSite note;       // the note on a source read as UTF-8, the stop at a fault
};
// How a compiler reads the source it prepared.
struct PreparedSource {
  SourceBytes bytes = SourceBytes::kAsIs;
  bool noted = false;   // the note that the source is read as UTF-8 was written
  bool follow = false;  // the source may convert: notes and faults are to be followed
};
// The compilers' steps before anything is asked, created or emptied: refuses (exit
// code 1) an output that is the source itself ("<output> は入力ファイルと同じファイル
// です。") and one that standard output or the error channel writes to ("標準出力は
// <output> と同じファイルです。", "標準エラー出力は …"), each checked at `same_file`;
// then opens and judges the source into `source` (JudgeSource), notes a source read as
// UTF-8 and stops at a fault of its conversion (kExitUnconvertible).
PreparedSource PrepareSource(TextStream& source, std::string_view name,
                             std::initializer_list<std::string_view> outputs,
                             const SourceSites& sites);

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
// character (U+XXXX) or the byte and what the run leaves (nothing written, or with
// `partway` outputs written up to there), then the end with exit code
// kExitUnconvertible.
[[noreturn]] void StopAtSourceFault(std::string_view name, const SourceFault& fault, CheckSite site,
                                    bool partway = false);

// For a compiler reading a source whose encoding a mark decides: notes, once, that it
// is read as UTF-8 (`*noted` tells whether that was said), and stops at a fault met
// (its outputs are created and written up to there: the stop says so).
void FollowSource(TextStream& source, std::string_view name, bool* noted, CheckSite site);
