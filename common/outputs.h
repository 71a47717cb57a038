// Outputs emptied together. CreateText and CreateRecordFile open an output (creating
// it where it is missing) and hold it exclusively, but leave its old bytes in place;
// all outputs opened so far are emptied together at the first operation on a file
// that is not the opening of another output (or at the end of a complete run). So a
// tool that opens all its outputs one after the other, before it reads or writes
// anything, never empties an old output when it cannot open every one of them.
// Once emptied, an output that is no character device is adopted by the request log.
// An output the run makes new is, where the host can, a file without a name until the
// emptying gives it its name (HostPublish), so a run that ends before the emptying
// leaves no new file behind and never removes a name (another program's bytes may be
// behind it by then). At the emptying the new files are named first, the old ones
// emptied behind them.
#pragma once

#include "host/host.h"

// Empties the outputs that wait for it: names the new ones, then empties the old ones,
// each in the order they were opened. Nothing is done while a failure is pending; a
// failure stops the emptying there (a name taken meanwhile is kHostFileExists), and
// the outputs not yet emptied keep their bytes and keep waiting.
void EmptyAwaitingOutputs();
// Opening an output postpones its emptying to the first operation that is not the
// opening of another output. `created_name` is the file's name when the opening
// created it (HostCreate said so), else null.
void AwaitEmptying(HostHandle handle, const char* created_name);
// An output closed before it was emptied no longer waits (its handle is gone).
void ForgetAwaiting(HostHandle handle);
// The end of a run: what still waits was never emptied, so the run changed nothing
// there; the files among them that the run created itself are given up
// (HostDiscardCreated: a nameless one goes, a named one stays empty), the others are
// left as they are.
void DiscardAwaiting();
