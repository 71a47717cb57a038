#include "common/io_status.h"

#include "common/text_buffer.h"

namespace {

LayerRun gRun;

}  // namespace

// Bound to members of gRun, so the assignments in StartLayerRun show through these names without
// rebinding.
TextStream& gStandardInput = gRun.input;
TextStream& gStandardOutput = gRun.output;
TextStream& gErrorChannel = gRun.error_channel;

LayerRun& Layer() {
  return gRun;
}

void StartLayerRun() {
  request_log::Reset();
  // Everything as at process start. The two tables of names hold 4 KB a path; their
  // entries are written whole whenever one is taken, so emptying a table is enough
  // and its name storage is not cleared (that would cost more than a short run).
  gRun.status = IoStatus{};
  gRun.input = TextStream{};
  gRun.output = TextStream{};
  gRun.error_channel = TextStream{};
  gRun.awaiting.count = 0;
  for (NamedFile& entry : gRun.names) {
    entry.handle = kNoHandle;
    entry.used = false;
  }
}

bool Note(HostError error) {
  return Note(error, FailedRequest{});
}

bool Note(HostError error, FailedRequest request) {
  IoStatus& status = gRun.status;
  if (error == kHostBreak) {
    // A break in the end sequence sets no halt, so it does not change what Pending and Halted
    // answer.
    if (status.ending) {
      status.broken_while_ending = true;
    } else if (status.halt == Halt::kNone) {
      status.halt = Halt::kBreak;
    }
  } else if (error == kHostReaderGone) {
    if (status.halt == Halt::kNone) status.halt = Halt::kReaderGone;
  } else if (error != kHostOk && status.error == 0) {
    // Error and request are stored together, so `failed` keeps describing the failure that `error`
    // holds.
    status.error = error;
    status.failed = request;
  }
  return status.halt != Halt::kNone;
}

bool Note(const request_log::Result& result) {
  return Note(result, FailedRequest{});
}

bool Note(const request_log::Result& result, FailedRequest request) {
  const request_log::PlayedFailure& failure = result.played;
  if (failure.error != kHostOk) {
    RestoreAtFailure(gRun.output, failure);
    if (failure.error == kHostBreak || failure.error == kHostReaderGone) {
      Note(failure.error);
    } else if (failure.checked) {
      if (gRun.status.halt == Halt::kNone) {
        gRun.status.halt = Halt::kStop;
        gRun.status.error = failure.error;
        gRun.status.failed = On(Request::kWrite, failure.handle);
        gRun.status.stop_site = {failure.unit, failure.site};
      }
    } else {
      gRun.status.error = failure.error;
      gRun.status.failed = On(Request::kWrite, failure.handle);
    }
  }
  return Note(result.error, request);
}

bool NotePlayed(const request_log::Result& result) {
  return Note(request_log::Result{kHostOk, result.played});
}

void Fail(std::uint16_t error) {
  Fail(error, FailedRequest{});
}

void Fail(std::uint16_t error, FailedRequest request) {
  if (gRun.status.error == 0 && gRun.status.halt == Halt::kNone) {
    gRun.status.error = error;
    gRun.status.failed = request;
  }
}

int TakeName(std::string_view name) {
  for (int i = 0; i < kMostNamed; ++i) {
    NamedFile& entry = gRun.names[i];
    // The entry is not marked used until BindName, so after a failed open it is free again, yet
    // NameOf still finds its text until the next TakeName.
    if (entry.used) continue;
    entry.handle = kNoHandle;
    entry.name.Assign(name);
    return i;
  }
  return -1;
}

void BindName(int entry, HostHandle handle) {
  if (entry < 0) return;
  gRun.names[entry].handle = handle;
  gRun.names[entry].used = true;
}

void ForgetName(HostHandle handle) {
  for (NamedFile& entry : gRun.names) {
    // Only the flag drops; the name text stays, so a request built by On before the close can
    // still be resolved.
    if (entry.used && entry.handle == handle) entry.used = false;
  }
}

std::string_view NameOf(int entry) {
  return entry >= 0 && entry < kMostNamed ? gRun.names[entry].name.view() : std::string_view();
}

FailedRequest On(Request what, HostHandle handle) {
  FailedRequest request;
  request.what = what;
  if (handle == kNoHandle) return request;
  for (int i = 0; i < kMostNamed; ++i) {
    // A table match returns first, so `named` and `standard` are never both set here.
    if (gRun.names[i].used && gRun.names[i].handle == handle) {
      request.named = static_cast<std::int8_t>(i);
      return request;
    }
  }
  for (int n = 0; n < 3; ++n) {
    if (HostStandardHandle(n) == handle) request.standard = static_cast<std::int8_t>(n);
  }
  return request;
}

FailedRequest OnNamed(Request what, int entry) {
  FailedRequest request;
  request.what = what;
  request.named = static_cast<std::int8_t>(entry);
  return request;
}

bool Pending() {
  return gRun.status.error != 0 || gRun.status.halt != Halt::kNone;
}

bool Halted() {
  return gRun.status.halt != Halt::kNone;
}

std::uint32_t HeldStandardOutput() {
  return gRun.output.state == StreamState::kWriting ? gRun.output.count : 0;
}

std::uint16_t TakeIoStatus() {
  std::uint16_t error = gRun.status.error;
  // Under a halt the error stays, because Halt::kStop is reported with it; repeated calls then
  // return the same number.
  if (gRun.status.halt == Halt::kNone) gRun.status.error = 0;
  return error;
}
