#include "common/file_tests.h"

#include "common/host_name.h"
#include "common/io_status.h"
#include "common/request_log.h"

std::uint16_t ProbeFile(std::string_view name, HostKind* kind) {
  HostKind found = HostKind::kDisk;
  if (kind == nullptr) kind = &found;
  *kind = HostKind::kDisk;
  if (Pending()) return Layer().status.error != 0 ? Layer().status.error : kHostBreak;
  if (Note(request_log::Direct())) return kHostBreak;
  HostError error = HostProbe(HostName(name).bytes, kind);
  if (error == kHostBreak) Note(error);
  return error;
}

HostError TestSameFile(std::string_view first, std::string_view second, bool* same) {
  *same = false;
  if (Halted()) return kHostBreak;
  if (Note(request_log::Direct())) return kHostBreak;
  HostError error = HostSameFile(HostName(first).bytes, HostName(second).bytes, same);
  if (error == kHostBreak) Note(error);
  return error;
}

bool WritesToStandard(int number, std::string_view name) {
  if (Halted()) return false;
  return HostWritesTo(number, HostName(name).bytes);
}
