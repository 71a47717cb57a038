// Runs a tool's core on the in-memory host (host/host_memory.h) as the tool's main does,
// many times in one process: for the fuzz targets and the tests that drive whole runs.
#pragma once

#include <string>
#include <vector>

namespace memory_host {

// Runs `run` (a tool's Run function) with `args` behind the program name, on the current
// machine, and returns the exit code it ended with. The host's faults are placed by the
// model requests each host call carries; the open handles of the run are dropped
// afterwards, as at the end of a process.
int RunTool(void (*run)(), const std::vector<std::string>& args);

}  // namespace memory_host
