// A host backend over an in-memory file system, for driving a tool's run many times in
// one process: the fuzz targets link it in place of host_posix.cpp.
//
// Files live in a map from name to bytes; there are no directories, so a name with a
// '/' lies in a directory that does not exist. Standard input is a byte string read
// once, standard output and standard error are captured, and no handle is a character
// device. Handles of files are never reused within the process, so a handle an earlier
// run left open is invalid (error 6) in every later run instead of naming another file.
// HostExit does not end the process: it throws MemoryExit, which RunTool catches.
//
// Faults: every model request of a run (open, create, empty, read, write, seek, close,
// the existence test and the identity test; not the character-device question) has
// an index from 0, counted in `requests`: the layer numbers them (common/request_log.h)
// and each host call tells which it carries. In the one-request mode that is one per
// host call; a coalesced write carries many, and a read the layer serves from a block
// read earlier reaches no host call at all. With `fault_at` set, request `fault_at`
// fails with `fault_error` and does nothing (a write that carries it stores the bytes
// of the requests before it, and with `fault_partial` the first half of the failing
// request's own bytes too, as a device that fails in the middle of a write); a one-time
// fault leaves the later requests alone, a lasting one fails every request from there
// on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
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

struct Machine {
  std::map<std::string, std::string> files;
  std::string input;                      // standard input
  std::string output;                     // what arrived on handle 1
  std::string error;                      // what arrived on handle 2
  std::size_t file_limit = kUnlimited;    // for files
  std::size_t output_limit = kUnlimited;  // for handle 1
  std::set<std::string> held;             // held by another run: every open is 32
  long long fault_at = -1;                // index of the failing request, or none
  bool fault_lasting = false;             // every request from fault_at on fails
  std::uint16_t fault_error = 162;
  std::size_t requests = 0;             // requests made so far
  bool fault_met = false;               // a request failed by the fault
  std::string fault_kind;               // the kind of the first one: "open", "write", "empty", ...
  bool fault_partial = false;           // a failing write takes half its bytes first
  long long fault_met_at = -1;          // the index of the first request it failed
  std::size_t disk_limit = kUnlimited;  // for the bytes of all files together
};

// The state every host call works on. Replace it whole between runs.
Machine& Current();

// Runs `run` (a tool's Run function) as the tool's main does, with `args` behind the
// program name, on the current machine; returns the exit code it ended with. Open
// handles of the run are dropped afterwards, as at the end of a process.
int RunTool(void (*run)(), const std::vector<std::string>& args);

}  // namespace memory_host
