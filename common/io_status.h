// The state of one run of the layer, in one struct: the pending I/O status, the
// standard streams and the outputs that wait to be emptied. Every layer operation
// reports the host's answers here (Note) and never ends the process: a failure, a
// keyboard break and a reader that went away are statuses that travel up to the tool
// frame (frame/run.h), which alone ends the run. A played failure of the coalesced
// mode (common/request_log.h) is applied here: standard output is put back to what the
// model left it, and where the model stopped at a check, the stop is pending with it.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "common/request_log.h"
#include "common/short_string.h"
#include "common/text_buffer.h"

// Identifies one CheckIo call in the run-time error report: "UUUU:SSSS", the unit
// (1 the shared routines, 2 routepak, 3 aliaspak, 4 aliaslst, 5 routelst, 6 routechk,
// 7 aliaschk) and a site number fixed in that unit's source.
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

struct IoStatus {
  std::uint16_t error = 0;  // the pending failure, 0 when none
  Halt halt = Halt::kNone;
  CheckSite stop_site = {0, 0};  // for Halt::kStop, with `error`
  bool ending = false;           // the end sequence runs: a break only marks the output cut
  bool broken_while_ending = false;
};

// Outputs opened and not yet emptied (common/outputs.h).
inline constexpr int kMostAwaiting = 8;
struct AwaitingOutput {
  HostHandle handle = kNoHandle;
  bool created = false;               // this run's HostCreate made the file
  char name[kPathCapacity + 1] = {};  // its name as the host took it, when created
};
struct AwaitingOutputs {
  AwaitingOutput outputs[kMostAwaiting] = {};
  int count = 0;
};

struct LayerRun {
  IoStatus status;
  TextStream input;
  TextStream output;
  TextStream error_channel;
  AwaitingOutputs awaiting;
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
// Sets `error` pending unless a failure or halt already is.
void Fail(std::uint16_t error);
// A failure or a halt is pending: no byte may reach the host.
bool Pending();
bool Halted();
// Bytes standard output holds undelivered now (for the request log's entries).
std::uint32_t HeldStandardOutput();

// Returns the pending error number (0 when none) and clears it. A pending halt stays
// (it is the frame's to end the run with); its error number, if any, is returned.
std::uint16_t TakeIoStatus();
