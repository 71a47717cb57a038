#include "common/file_tests.h"

#include "common/host_name.h"
#include "common/io_status.h"
#include "common/request_log.h"

namespace {

// Applies a test's result to the run's status: the play before it, and a break. The
// test's own failure is its caller's to report. Returns kHostBreak when a halt is
// pending afterwards, else the test's answer.
HostError Answer(request_log::Result result) {
  HostError error = result.error;
  if (error != kHostBreak) result.error = kHostOk;
  return Note(result) ? kHostBreak : error;
}

}  // namespace

std::uint16_t ProbeFile(std::string_view name, HostKind* kind) {
  HostKind found = HostKind::kDisk;
  if (kind == nullptr) kind = &found;
  *kind = HostKind::kDisk;
  if (Pending()) return Layer().status.error != 0 ? Layer().status.error : kHostBreak;
  return Answer(request_log::Probe(HostName(name).bytes, kind));
}

HostError TestSameFile(std::string_view first, std::string_view second, bool* same) {
  *same = false;
  if (Halted()) return kHostBreak;
  return Answer(request_log::SameFile(HostName(first).bytes, HostName(second).bytes, same));
}

bool WritesToStandard(int number, std::string_view name) {
  if (Halted()) return false;
  return HostWritesTo(number, HostName(name).bytes);
}
