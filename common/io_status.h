// The state of one run of the layer, in one struct: the pending I/O status, the
// standard streams and the outputs that wait to be emptied. Every layer operation
// reports the host's answers here (Note) and never ends the process: a failure, a
// keyboard break and a reader that went away are statuses that travel up to the tool
// frame (frame/run.h), which alone ends the run. A played failure of the coalesced
// mode (common/request_log.h) is applied here: standard output is put back to what the
// model left it (RestoreAtFailure, common/text_buffer.h), and where the model stopped
// at a check, the stop is pending with it.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/request_log.h"
#include "common/text_buffer.h"
#include "host/host.h"
#include "text/short_string.h"

// Identifies one CheckIo call in the run-time error report: "UUUU:SSSS", the unit
// (1 the shared routines, 2 routepak, 3 aliaspak, 4 aliaslst, 5 routelst, 6 routechk,
// 7 aliaschk: frame/units.h) and a site number fixed in that unit's source.
struct CheckSite {
  std::uint16_t unit;
  std::uint16_t site;
};

// A status that ends the run at the frame's next look, whatever comes before it: while
// one is pending, no layer operation does anything (no host call, no change of state).
enum class Halt : std::uint8_t {
  kNone,
  kBreak,       // the keyboard break: the end with 255
  kReaderGone,  // standard output's reader went away: the host's end for it
  kStop,        // a played failure the model checked: the run-time error stop at `stop_site`
};

// What a failing request did and to which file, for the words a terminal gets about
// a run-time error stop (frame/run.cpp): an entry of the run's name table when the
// layer knows the file's name, else the standard handle (0, 1, 2) it went to, or
// neither.
enum class Request : std::uint8_t {
  kNone,
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kClose,
  kSeek,
  kEmpty,
  kTest
};
struct FailedRequest {
  Request what = Request::kNone;
  std::int8_t named = -1;     // entry of LayerRun::names, -1 when no name is known
  std::int8_t standard = -1;  // 0, 1 or 2 for a standard handle, else -1
};

struct IoStatus {
  std::uint16_t error = 0;  // the pending failure, 0 when none
  FailedRequest failed;     // the request `error` came from
  Halt halt = Halt::kNone;
  CheckSite stop_site = {0, 0};  // for Halt::kStop, with `error`
  bool ending = false;           // the end sequence runs: a break only marks the output cut
  bool broken_while_ending = false;
};

// Outputs opened and not yet emptied (common/outputs.h). Only the first `count` entries
// hold anything, and each is written whole when it is taken (AwaitEmptying), so `name`
// has no initializer: clearing eight 4 KB names would cost every run's start-up more
// than the rest of its set-up.
inline constexpr int kMostAwaiting = 8;
struct AwaitingOutput {
  HostHandle handle = kNoHandle;
  bool created = false;          // this run's HostCreate made the file
  char name[kPathCapacity + 1];  // its name as the host took it, when created
};
struct AwaitingOutputs {
  AwaitingOutput outputs[kMostAwaiting];
  int count = 0;
};

// The names files were opened or created with, beside their handles: an entry is
// taken before the host is asked (so a failed open keeps its name) and given up when
// the file is closed. A name that finds no free entry is simply not known.
inline constexpr int kMostNamed = 8;
struct NamedFile {
  HostHandle handle = kNoHandle;
  bool used = false;
  PathText name;
};

// StartLayerRun (common/io_status.cpp) starts every member afresh: a member added here
// needs its line there.
struct LayerRun {
  IoStatus status;
  TextStream input;
  TextStream output;
  TextStream error_channel;
  AwaitingOutputs awaiting;
  NamedFile names[kMostNamed];
};

// The run in progress. StartLayerRun begins a new one: everything as at process start,
// the request log emptied (common/request_log.h), in the mode chosen for new runs.
LayerRun& Layer();
void StartLayerRun();

// Takes the host's answer to one call: a break and a reader gone become halts (during
// the end sequence a break only marks the output cut), any other failure the pending
// error when none is pending yet. True when a halt is pending afterwards.
bool Note(HostError error);
// Applies a request's result: first the failure of the play before it (standard
// output put back, the model's stop pending where it was checked, else its error
// pending in place of any other), then the request's own answer as Note does. True
// when a halt is pending afterwards: the caller returns at once.
bool Note(const request_log::Result& result);
// Applies only the failure of the play before a request (as Note does), for a caller
// that takes the request's own answer apart.
bool NotePlayed(const request_log::Result& result);
// Sets `error` pending unless a failure or halt already is.
void Fail(std::uint16_t error);

// Takes a free entry of the name table (one bound to no open file) for `name`, the
// file about to be opened or created, and returns its number, or -1 when the table is
// full. Called only while no failure is pending, so the entry of a failed open that a
// pending failure names is never taken. BindName gives the entry the handle the host
// returned; ForgetName frees the entry of a handle that is being closed.
int TakeName(std::string_view name);
void BindName(int entry, HostHandle handle);
void ForgetName(HostHandle handle);
// The name of entry `entry` (empty for -1).
std::string_view NameOf(int entry);
// A request of kind `what` on `handle` (its name from the table, or the standard
// handle it is), and one on the file of name-table entry `entry`.
FailedRequest On(Request what, HostHandle handle);
FailedRequest OnNamed(Request what, int entry);
// Note and Fail, recording with a failure that becomes pending the request it came
// from (a played failure of the request log records its own: a write).
bool Note(HostError error, FailedRequest request);
bool Note(const request_log::Result& result, FailedRequest request);
void Fail(std::uint16_t error, FailedRequest request);
// A failure or a halt is pending: no byte may reach the host.
bool Pending();
bool Halted();
// Bytes standard output holds undelivered now (for the request log's entries).
std::uint32_t HeldStandardOutput();

// Returns the pending error number (0 when none) and clears it. A pending halt stays
// (it is the frame's to end the run with); its error number, if any, is returned.
std::uint16_t TakeIoStatus();
