// How a run is shown in failure messages, the same on every host.
#pragma once

#include <string>

#include "support/tool_run.h"

namespace tool_run_text {

// The executable, its arguments and its working directory, each quoted with Show().
std::string CommandLine(const ChildRun& request);
// A child's standard error, quoted with Show(); past 4000 bytes cut, with its size.
std::string ShownErr(const std::string& err);

}  // namespace tool_run_text
