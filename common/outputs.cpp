#include "common/outputs.h"

#include <cstring>

#include "common/io_status.h"
#include "common/request_log.h"

void EmptyAwaitingOutputs() {
  AwaitingOutputs& awaiting = Layer().awaiting;
  if (awaiting.count == 0) return;  // the common case: every output emptied
  // The files this run made get their names first, then the old files are emptied: a
  // name another program took meanwhile stops the run before an old file lost a byte.
  bool done[kMostAwaiting] = {};
  bool stopped = false;
  for (int pass = 0; pass < 2 && !stopped; ++pass) {
    for (int i = 0; i < awaiting.count && !stopped; ++i) {
      const AwaitingOutput& output = awaiting.outputs[i];
      if (output.created != (pass == 0)) continue;
      if (Pending()) break;
      HostHandle handle = output.handle;
      request_log::Result result = output.created ? request_log::Publish(handle, output.name)
                                                  : request_log::Truncate(handle);
      stopped = Note(result, On(output.created ? Request::kCreate : Request::kEmpty, handle)) ||
                result.error != kHostOk;
      if (stopped) break;
      // Empty now, the output's writes may go through the log.
      if (!HostIsCharacterDevice(handle)) request_log::AdoptForWriting(handle, false);
      done[i] = true;
    }
  }
  int kept = 0;
  for (int i = 0; i < awaiting.count; ++i) {
    if (!done[i]) awaiting.outputs[kept++] = awaiting.outputs[i];
  }
  awaiting.count = kept;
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
    // changes nothing the run reports. An old file is left as it was, open until the
    // process ends.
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
