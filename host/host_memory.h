// A host backend over an in-memory file system, for driving a tool's run many times in
// one process: the fuzz targets link it in place of host_posix.cpp.
//
// Files live in a map from name to bytes; there are no directories, so a name with a
// '/' lies in a directory that does not exist. Standard input is a byte string read
// once, standard output and standard error are captured, and no handle is a character
// device. Handles of files are never reused within the process, so a handle an earlier
// run left open is invalid (error 6) in every later run instead of naming another file.
// HostExit does not end the process: it throws MemoryExit, for the driver of the runs
// (fuzz/run_tool.h) to catch.
//
// Faults: every model request of a run (open, create, empty, read, write, seek, close,
// the existence test and the identity test; not the character-device question) has
// an index from 0, counted in `requests`: the layer numbers them, and the driver of the
// runs tells for each host call which it carries (SetCarriedRequests). In the one-request mode that
// is one per host call; a coalesced write carries many, and a read the layer serves from a block
// read earlier reaches no host call at all. With `fault_at` set, request `fault_at`
// fails with `fault_error` and does nothing (a write that carries it stores the bytes
// of the requests before it, and with `fault_partial` the first half of the failing
// request's own bytes too, as a device that fails in the middle of a write); a one-time
// fault leaves the later requests alone, a lasting one fails every request from there
// on.
// Two kinds of fault strike a host call, not a request, and only the first call that
// carries request `fault_at`: with `fault_call` that call fails as a whole (nothing is
// stored or read, whatever requests it carries; `fault_met_at` is then the first
// request it carries), with `fault_short` a write call takes the bytes of the requests
// before it and half of that request's own, and reports no error (a short write). A
// call made again after it succeeds, so a layer that retried would not fail.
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
  bool fault_call = false;              // the first call carrying fault_at fails whole
  bool fault_short = false;             // the first write carrying fault_at is short
  bool fault_spent = false;             // a call fault struck: later calls succeed
  // A kill: `killed_files` is what the files held right after the `kill_after`-th
  // write call to a file (from 1), as a process killed there leaves them.
  std::size_t kill_after = 0;
  std::size_t file_writes = 0;
  std::map<std::string, std::string> killed_files;
  std::map<std::string, std::string> environment;  // the environment variables set
  std::set<std::string> pipes;  // files that are no disk files (read as a pipe is)
  // Another program's rename of a new file over `rename_name`, just before the first
  // host call that carries request `rename_at` (an index from 0) or a later one: the
  // name then holds `rename_bytes`, and a handle open on the old file reads on in the
  // old bytes, as on POSIX. `renamed_over_open` tells whether one was open then.
  long long rename_at = -1;
  std::string rename_name;
  std::string rename_bytes;
  bool renamed = false;
  bool renamed_over_open = false;
};

// The state every host call works on. Replace it whole between runs.
Machine& Current();

// One model request a host call carries: its number (from 1), the offset in the call's
// bytes where its part begins, how many of its bytes went to the host in an earlier call
// (standard output's rest after a short write), and its length (0: all of the call).
struct Carried {
  std::uint32_t number;
  std::uint32_t offset;
  std::uint32_t before;
  std::uint32_t length;
};
// Tells the `i`-th (from 0) model request the host call in progress carries; false past
// the last one. Whoever drives the runs installs it (the host knows no layer); without
// one no call carries a request, so none is counted or failed.
using CarriedRequests = bool (*)(std::uint32_t i, Carried* carried);
void SetCarriedRequests(CarriedRequests carried);

// Ends the "process" of a run: its open handles are dropped and standard input starts
// from its beginning again, as for a new process.
void EndRun();

}  // namespace memory_host
