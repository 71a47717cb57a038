// The steps every tool's run begins with, on top of the layer's results: the error
// channel, the banner, the answer to a request for help or the version, the existence
// and identity tests, and the announce-or-ask step before an output file is created.
// Each ends the run where its contract says, through the frame (frame/run.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/run.h"
#include "frame/tool.h"

// The whole process of a tool, the one call of its main (and of the page's module):
// starts the run (StartTool), opens the error channel and runs `run`, which ends the
// process.
[[noreturn]] void ToolMain(int argc, char** argv, void (*run)());

// Opens the error channel on handle 2; every write to it is delivered at once.
void OpenErrorChannel();

// Writes a tool's two banner lines on the error channel: `title`, then `version`
// followed by the maker's notice. The lines are checked at `first` and at the site
// after it.
void WriteBanner(std::string_view title, std::string_view version, CheckSite first);

// Answers a first argument that asks for help ("--help" or "-h", and "/?" where the
// host's own programs take it) or for the version ("--version") on standard output,
// and ends the process with exit code 0; nothing goes to standard error. The version:
// "<name> (tevo-udtools) 1.0.0" (the name of the tool's unit, frame/units.h), then the
// copyright and licence lines. Help for a reader of Japanese (HostReaderIsJapanese):
// the banner lines (`title`, then `version` and the maker's notice), an empty line and
// `usage`; for any other reader the
// version's first line, an empty line and `usage_english` (whole lines, each ended
// with CR LF). Returns at once for any other first argument and for none, so
// "./--help" still names a file. Call it first in a tool's run, before its banner.
void AnswerHelpOrVersion(const ToolDescription& tool);

// Writes `first` and `second` as one line on the error channel, checked at `site`.
void WriteErrorLine(std::string_view first, std::string_view second, CheckSite site);

// Writes `host_text` (bytes from the host, such as a path; see WriteHostText) and
// `second` as one line on the error channel, checked at `site`.
void WriteHostErrorLine(std::string_view host_text, std::string_view second, CheckSite site);

// True when `path` names a file that exists and can be opened for reading; any
// failure of the test is false (a refusal), except a file another run holds (32),
// which stops the tool through the run-time error stop at 0001:0007. Leaves no
// failure pending; a directory is no file. `error`, where given, takes the test's
// number (0 for a file that is there).
bool FileExists(std::string_view path, std::uint16_t* error = nullptr);

// True when both names exist and denote one and the same file (also through another
// spelling or a link), or neither exists and creating them would make one file (a
// link to a missing file), so that writing one would destroy the other. Where the host
// cannot tell, the run-time error stop at 0001:0008 ends the run with its number.
bool SameFile(std::string_view first, std::string_view second);

// Announces a new output file, or asks before an existing one is replaced and returns
// only for the answer "Y" or "y" (a whole line from standard input); any other
// answer, or the end of standard input, ends the process with exit code 1 as a
// declined question (StopDeclined). With the option -y (YesOptionGiven) the question
// is written with the answer "y" and its line end behind it, and nothing is read.
// Only "no such file" (2) counts as absent: any other failure of the existence test
// (3 and 5 also for a name no file could be created under) ends the run through the
// run-time error stop at 0001:0006 before anything is written.
void ConfirmOverwrite(std::string_view path);
// The existence test of ConfirmOverwrite on its own: true for an existing file, false
// for "no such file"; any other failure stops the run at 0001:0006. An output that is
// a FIFO, a socket or a block device is refused (exit code 1, "<path> は通常のファイル
// ではないため、書き込めません。" checked at 0001:0012) without waiting on it.
bool OutputExists(std::string_view path);
// ConfirmOverwrite with the answer of OutputExists taken earlier: announces when
// `exists` is false, asks otherwise.
void ConfirmOverwrite(std::string_view path, bool exists);
