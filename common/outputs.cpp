#include "common/outputs.h"

#include "common/io_status.h"
#include "common/request_log.h"

void EmptyAwaitingOutputs() {
  AwaitingOutputs& awaiting = Layer().awaiting;
  int done = 0;
  while (done < awaiting.count && !Pending()) {
    if (Note(request_log::Direct())) return;
    HostError error = HostTruncate(awaiting.handles[done]);
    if (Note(error, On(Request::kEmpty, awaiting.handles[done]))) return;
    if (error != kHostOk) break;
    // Empty now, the output's writes may go through the log.
    if (!HostIsCharacterDevice(awaiting.handles[done])) {
      request_log::AdoptForWriting(awaiting.handles[done], false);
    }
    ++done;
  }
  for (int i = done; i < awaiting.count; ++i) awaiting.handles[i - done] = awaiting.handles[i];
  awaiting.count -= done;
}

void ForgetAwaiting(HostHandle handle) {
  AwaitingOutputs& awaiting = Layer().awaiting;
  int kept = 0;
  for (int i = 0; i < awaiting.count; ++i) {
    if (awaiting.handles[i] != handle) awaiting.handles[kept++] = awaiting.handles[i];
  }
  awaiting.count = kept;
}

void ForgetAllAwaiting() {
  Layer().awaiting.count = 0;
}

void AwaitEmptying(HostHandle handle) {
  AwaitingOutputs& awaiting = Layer().awaiting;
  if (awaiting.count == kMostAwaiting) EmptyAwaitingOutputs();
  // Still full only when emptying failed; that failure is pending and stops the run.
  if (awaiting.count == kMostAwaiting) return;
  awaiting.handles[awaiting.count++] = handle;
}
