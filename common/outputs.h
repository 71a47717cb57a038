// Outputs emptied together. CreateText and CreateRecordFile open an output (creating
// it where it is missing) and hold it exclusively, but leave its old bytes in place;
// all outputs opened so far are emptied together at the first operation on a file
// that is not the opening of another output (or at the end of a complete run). So a
// tool that opens all its outputs one after the other, before it reads or writes
// anything, never empties an old output when it cannot open every one of them.
// Once emptied, an output that is no character device is adopted by the request log.
#pragma once

#include "host/host.h"

// Empties the outputs that wait for it, in the order they were opened. Nothing is
// emptied while a failure is pending; a failure stops the emptying there, and the
// outputs not yet emptied keep their bytes and keep waiting.
void EmptyAwaitingOutputs();
// Opening an output postpones its emptying to the first operation that is not the
// opening of another output.
void AwaitEmptying(HostHandle handle);
// An output closed before it was emptied no longer waits (its handle is gone).
void ForgetAwaiting(HostHandle handle);
// The end of a run: whatever still waits is left as it is.
void ForgetAllAwaiting();
