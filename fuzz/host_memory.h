// A host backend over an in-memory file system, for driving a tool's run many times in
// one process: the fuzz targets link it in place of host_posix.cpp.
//
// Files live in a map from name to bytes; there are no directories, so a name with a
// '/' lies in a directory that does not exist. Standard input is a byte string read
// once, standard output and standard error are captured, and no handle is a character
// device. Handles of files are never reused within the process, so a handle an earlier
// run left open is invalid (error 6) in every later run instead of naming another file.
// HostExit does not end the process: it throws MemoryExit, which RunTool catches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace memory_host {

// Thrown by HostExit with the exit code of the run.
struct MemoryExit {
  int code;
};

// Largest size any write may bring a file to, like a file-size limit: the write that
// would pass it stores the bytes up to the limit and fails with 101 (disk full).
inline constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

// A fault placed on the layer's model requests, by their numbers (see
// common/request_log.h): the request numbered `number` fails with `error`, and with
// `lasting` every later one too. A write that carries several model requests stores
// the bytes of those before the first failing one, then fails. In the one-request
// mode a request number is the count of the run's host requests so far.
struct Fault {
  std::uint32_t number = 0;  // 0: none
  bool lasting = false;
  std::uint16_t error = 162;
};

struct Machine {
  std::map<std::string, std::string> files;
  std::string input;                      // standard input
  std::string output;                     // what arrived on handle 1
  std::string error;                      // what arrived on handle 2
  std::size_t file_limit = kUnlimited;    // for files
  std::size_t output_limit = kUnlimited;  // for handle 1
  std::size_t disk_limit = kUnlimited;    // for the bytes of all files together
  Fault fault;
  std::uint32_t fault_met = 0;  // the number of the first request the fault failed
  std::uint32_t requests = 0;   // the highest request number a host call carried
};

// The state every host call works on. Replace it whole between runs.
Machine& Current();

// Runs `run` (a tool's Run function) as the tool's main does, with `args` behind the
// program name, on the current machine; returns the exit code it ended with. Open
// handles of the run are dropped afterwards, as at the end of a process.
int RunTool(void (*run)(), const std::vector<std::string>& args);

}  // namespace memory_host
