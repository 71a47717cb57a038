// The tool frame's run: its start, the check after each I/O operation, and the ways a
// run ends. This unit is the only one that ends the process (HostExit,
// HostEndForReaderGone): the layer below leaves failures, breaks and a reader gone as
// the run's status (common/io_status.h), and every call here first ends the run for a
// halt that is pending, where and as the layer says.
//
// Words on a terminal: only where the error channel is a terminal (not a pipe, not a
// file), the end adds one line there, in Japanese, behind everything else: for a
// run-time error stop what failed, on which file where the layer knows it, what the
// number means and what to do (and which file a full disk cut short); for a refusal
// (exit code 1) what was wrong with the input, or else where to read the usage; for a
// declined question why, and that nothing was changed; for a break at a question that
// nothing was changed; for a complete compile with warnings the checker's command
// (frame/words.h holds what the run noted). Every other byte stays as it is.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/io.h"

// Prepares the process, reads the encoding setting (common/encoding_setting.h) and
// opens the standard input and output streams. Runs once, first thing in main.
void StartTool(int argc, char** argv);
// Returns when no failure is pending; otherwise performs the run-time error stop
// with the pending number as error number and `site` as its location (a played
// failure the model checked earlier stops at the site it was checked at). Inline: the
// check after every line costs its three tests.
inline void CheckIo(CheckSite site);
// Ends the process with `code` (0 complete run, 1 refusal, 255 break, or a tool's own
// code for a complete run with findings) through the end sequence: standard output
// delivers what it holds, then the process exits. When that last delivery fails after
// a complete run (any code but 1 and 255), the end is the run-time error stop at
// 0001:0005 instead, so a cut-short output never passes for a finished one; when a
// keyboard break cuts that delivery, the exit code is 255. Outputs opened and not yet
// emptied are emptied first for code 0 (a failure there stops at 0001:0009) and left
// as they were otherwise.
[[noreturn]] void StopProcess(int code);
// The end sequence with exit code `error` and, written straight to handle 1 behind
// everything standard output delivered, the line
// "Runtime error NNN at UUUU:SSSS." CR LF (31 bytes and the line end).
[[noreturn]] void RuntimeErrorStop(std::uint16_t error, CheckSite site);
// The run-time error stop for a failed test of the file `name` (an existence test) or,
// with `second`, of whether `name` and `second` are one file: as RuntimeErrorStop,
// with the names for the words below.
[[noreturn]] void RuntimeErrorStopForTest(std::uint16_t error, CheckSite site,
                                          std::string_view name, std::string_view second = {});
// The end of a run whose user declined a question before anything was written: exit
// code 1 as StopProcess(1), with words that nothing was changed in place of the hint.
[[noreturn]] void StopDeclined();
// The tool's unit ("UUUU"), for its name in the hint of a refusal.
void NameTool(std::uint16_t unit);
// Ends the run at once when the layer reports a halt (a break, a reader gone, a stop
// the model made at a check); returns otherwise.
void StopIfHalted();

inline void CheckIo(CheckSite site) {
  StopIfHalted();
  request_log::Checked(site.unit, site.site);
  if (Layer().status.error != 0) RuntimeErrorStop(Layer().status.error, site);
}
