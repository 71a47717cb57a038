// Outputs emptied together. CreateText and CreateRecordFile open an output (creating
// it where it is missing) and hold it exclusively, but leave its old bytes in place;
// all outputs opened so far are emptied together at the first operation on a file
// that is not the opening of another output (or at the end of a complete run). So a
// tool that opens all its outputs one after the other, before it reads or writes
// anything, never empties an old output when it cannot open every one of them.
// Once emptied, an output that is no character device is adopted by the request log.
// A run that ends before the emptying removes the outputs it created, so that
// "nothing was changed" leaves no new file behind.
#pragma once

#include "host/host.h"

// Empties the outputs that wait for it, in the order they were opened. Nothing is
// emptied while a failure is pending; a failure stops the emptying there, and the
// outputs not yet emptied keep their bytes and keep waiting.
void EmptyAwaitingOutputs();
// Opening an output postpones its emptying to the first operation that is not the
// opening of another output. `created_name` is the file's name when the opening
// created it (HostCreate said so), else null.
void AwaitEmptying(HostHandle handle, const char* created_name);
// An output closed before it was emptied no longer waits (its handle is gone).
void ForgetAwaiting(HostHandle handle);
// The end of a run: what still waits was never emptied, so the run changed nothing
// there; the files among them that the run created itself are removed (while still
// empty, HostDiscardCreated), the others are left as they are.
void DiscardAwaiting();
