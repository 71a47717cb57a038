/*
 * Builds an argv for ToolMain and turns the MemoryExit that ends a run into a return value.
 */
#include "fuzz/run_tool.h"

#include "frame/prologue.h"
#include "fuzz/carried_request.h"
#include "host/host_memory.h"

namespace memory_host {

int RunTool(void (*run)(), const std::vector<std::string>& args) {
  std::vector<std::string> strings{"tool"};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers go into the strings' own buffers, so `strings` must stay unchanged from here
  // on.
  for (std::string& text : strings) argv.push_back(text.data());
  argv.push_back(nullptr);
  SetCarriedRequests(CarriedRequest);
  // Stays -1 if ToolMain returns without throwing.
  int code = -1;
  try {
    ToolMain(static_cast<int>(strings.size()), argv.data(), run);
  } catch (const MemoryExit& exit) {
    code = exit.code;
  }
  EndRun();
  return code;
}

}  // namespace memory_host
