#include "common/outputs.h"

#include <cstring>

#include "common/io_status.h"
#include "common/request_log.h"

void EmptyAwaitingOutputs() {
  AwaitingOutputs& awaiting = Layer().awaiting;
  if (awaiting.count == 0) return;  // the common case: every output emptied
  int done = 0;
  while (done < awaiting.count && !Pending()) {
    HostHandle handle = awaiting.outputs[done].handle;
    request_log::Result result = request_log::Truncate(handle);
    if (Note(result, On(Request::kEmpty, handle))) return;
    if (result.error != kHostOk) break;
    // Empty now, the output's writes may go through the log.
    if (!HostIsCharacterDevice(handle)) request_log::AdoptForWriting(handle, false);
    ++done;
  }
  for (int i = done; i < awaiting.count; ++i) awaiting.outputs[i - done] = awaiting.outputs[i];
  awaiting.count -= done;
}

void ForgetAwaiting(HostHandle handle) {
  AwaitingOutputs& awaiting = Layer().awaiting;
  int kept = 0;
  for (int i = 0; i < awaiting.count; ++i) {
    if (awaiting.outputs[i].handle != handle) awaiting.outputs[kept++] = awaiting.outputs[i];
  }
  awaiting.count = kept;
}

void DiscardAwaiting() {
  AwaitingOutputs& awaiting = Layer().awaiting;
  for (int i = 0; i < awaiting.count; ++i) {
    const AwaitingOutput& output = awaiting.outputs[i];
    // A call the layer makes for itself: it is no model request, and its failure
    // changes nothing the run reports.
    if (output.created) HostDiscardCreated(output.handle, output.name);
  }
  awaiting.count = 0;
}

void AwaitEmptying(HostHandle handle, const char* created_name) {
  AwaitingOutputs& awaiting = Layer().awaiting;
  if (awaiting.count == kMostAwaiting) EmptyAwaitingOutputs();
  // Still full only when emptying failed; that failure is pending and stops the run.
  if (awaiting.count == kMostAwaiting) return;
  AwaitingOutput& output = awaiting.outputs[awaiting.count++];
  output.handle = handle;
  output.created = created_name != nullptr;
  output.name[0] = '\0';
  if (created_name != nullptr) {
    std::size_t n = std::strlen(created_name);
    if (n > kPathCapacity) n = kPathCapacity;
    std::memcpy(output.name, created_name, n);
    output.name[n] = '\0';
  }
}
