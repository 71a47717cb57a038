#include "common/record_file.h"

#include "common/errors.h"
#include "common/host_name.h"
#include "common/io_status.h"
#include "common/outputs.h"
#include "common/request_log.h"

namespace {

void OpenRecords(RecordFile& file, std::string_view name, std::uint16_t record_size, bool create,
                 HostAccess access, HostHold hold, bool fresh = false) {
  if (Halted()) return;
  if (file.open) CloseRecordFile(file);
  if (!create) EmptyAwaitingOutputs();
  if (Pending()) return;
  HostHandle handle = kNoHandle;
  HostName host_name(name);
  int entry = TakeName(name);
  bool created = false;
  HostCreation creation = fresh ? HostCreation::kNew : HostCreation::kEither;
  request_log::Result result =
      create ? request_log::Create(host_name.bytes, creation, &handle, &created)
             : request_log::Open(host_name.bytes, access, hold, &handle);
  if (Note(result, OnNamed(create ? Request::kCreate : Request::kOpen, entry))) return;
  if (result.error != kHostOk) return;
  BindName(entry, handle);
  if (!create) request_log::AdoptForReading(handle);
  file.handle = handle;
  file.open = true;
  file.record_size = record_size;
  if (create) AwaitEmptying(handle, created ? host_name.bytes : nullptr);
}

// Readies `file` for a request of kind `what`: the outputs still waiting are emptied
// first (common/outputs.h), then true when it may be used now: no failure is pending
// (so the second record of a pair is not written when the first failed) and it is open
// (else 103, a failure of a request of kind `what`).
bool ReadyForUse(RecordFile& file, Request what) {
  if (Halted()) return false;
  if (Layer().awaiting.count != 0) EmptyAwaitingOutputs();
  if (Pending()) return false;
  if (!file.open) {
    Fail(kErrorFileNotOpen, On(what, file.handle));
    return false;
  }
  return true;
}

}  // namespace

void CreateRecordFile(RecordFile& file, std::string_view name, std::uint16_t record_size,
                      bool fresh) {
  OpenRecords(file, name, record_size, true, HostAccess::kReadWrite, HostHold::kExclusive, fresh);
}

void OpenRecordFileForReading(RecordFile& file, std::string_view name, std::uint16_t record_size) {
  OpenRecords(file, name, record_size, false, HostAccess::kRead, HostHold::kShared);
}

void ReadRecord(RecordFile& file, unsigned char* record) {
  if (!ReadyForUse(file, Request::kRead)) return;
  // The common case in one step: a record the block read ahead holds.
  if (request_log::ServeReads(file.handle, record, file.record_size, 1)) return;
  std::uint32_t done = 0;
  request_log::Result result = request_log::Read(file.handle, record, file.record_size, &done);
  if (result.error == kHostOk && result.played.error == kHostOk) {
    // Nothing failed: the status is the one ReadyForUse found, with nothing pending.
    if (done < file.record_size) Fail(kErrorDiskRead, On(Request::kRead, file.handle));
    return;
  }
  if (Note(result, On(Request::kRead, file.handle))) return;
  if (result.error == kHostOk && done < file.record_size)
    Fail(kErrorDiskRead, On(Request::kRead, file.handle));
}

namespace {

// WriteRecord past its common case, apart so that the common case stays small.
[[gnu::noinline]] void WriteRecordRequest(RecordFile& file, const unsigned char* record) {
  std::uint32_t done = 0;
  request_log::Result result =
      request_log::Write(file.handle, record, file.record_size, &done, HeldStandardOutput());
  if (result.error == kHostOk && result.played.error == kHostOk) {
    // Nothing failed: the status is the one ReadyForUse found, with nothing pending.
    if (done < file.record_size) Fail(kErrorDiskWrite, On(Request::kWrite, file.handle));
    return;
  }
  if (Note(result, On(Request::kWrite, file.handle))) return;
  if (result.error == kHostOk && done < file.record_size)
    Fail(kErrorDiskWrite, On(Request::kWrite, file.handle));
}

}  // namespace

void WriteRecord(RecordFile& file, const unsigned char* record) {
  if (!ReadyForUse(file, Request::kWrite)) return;
  // The common case in one step: a record the log takes as it stands.
  if (request_log::LogWrites(file.handle, record, file.record_size, 1, HeldStandardOutput())) {
    return;
  }
  WriteRecordRequest(file, record);
}

void WriteRecords(RecordFile& file, const unsigned char* records, std::uint32_t count) {
  if (count == 0 || !ReadyForUse(file, Request::kWrite)) return;
  if (request_log::LogWrites(file.handle, records, file.record_size, count, HeldStandardOutput())) {
    return;
  }
  // One by one: each stops at a failure of the one before it.
  for (std::uint32_t i = 0; i < count; ++i) WriteRecord(file, records + i * file.record_size);
}

std::uint32_t ReadBlock(RecordFile& file, unsigned char* bytes, std::uint32_t size) {
  if (!ReadyForUse(file, Request::kRead)) return 0;
  std::uint32_t total = 0;
  while (total < size) {
    std::uint32_t done = 0;
    request_log::Result result = request_log::Read(file.handle, bytes + total, size - total, &done);
    if (Note(result, On(Request::kRead, file.handle))) break;
    if (result.error != kHostOk || done == 0) break;
    total += done;
  }
  return total;
}

void SeekRecord(RecordFile& file, std::int64_t n) {
  if (!ReadyForUse(file, Request::kSeek)) return;
  std::int64_t position = 0;
  Note(request_log::Seek(file.handle, n * file.record_size, HostOrigin::kStart, &position),
       On(Request::kSeek, file.handle));
}

std::int64_t RecordCount(RecordFile& file) {
  if (!ReadyForUse(file, Request::kSeek)) return 0;
  std::int64_t here = 0;
  std::int64_t length = 0;
  std::int64_t back = 0;
  // Each seek's result is taken at once (a failure of the play before it included).
  request_log::Result result = request_log::Seek(file.handle, 0, HostOrigin::kCurrent, &here);
  if (NotePlayed(result)) return 0;
  if (result.error == kHostOk) {
    result = request_log::Seek(file.handle, 0, HostOrigin::kEnd, &length);
    if (NotePlayed(result)) return 0;
  }
  if (result.error == kHostOk) {
    result = request_log::Seek(file.handle, here, HostOrigin::kStart, &back);
    if (NotePlayed(result)) return 0;
  }
  if (Note(result.error, On(Request::kSeek, file.handle))) return 0;
  if (result.error != kHostOk || file.record_size == 0) return 0;
  return length / file.record_size;
}

void WriteBeforeOtherOutputs(const RecordFile& file) {
  if (file.open) request_log::PlayBeforeOtherFiles(file.handle);
}

void CloseRecordFile(RecordFile& file) {
  if (Halted()) return;
  EmptyAwaitingOutputs();
  // Halted, not Pending: after a mere error the file must still be closed.
  if (Halted()) return;
  if (!file.open) {
    Fail(kErrorFileNotOpen, On(Request::kClose, file.handle));
    return;
  }
  ForgetAwaiting(file.handle);
  // Built before ForgetName, which would make the handle's name impossible to find.
  FailedRequest close = On(Request::kClose, file.handle);
  ForgetName(file.handle);
  // A halt leaves the file marked open; any other close error falls through, and the file counts
  // as closed.
  if (Note(request_log::Close(file.handle), close)) return;
  file.handle = kNoHandle;
  file.open = false;
}
