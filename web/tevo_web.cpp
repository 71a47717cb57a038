// The six tools in one WebAssembly module: argv[1] names the tool, the arguments after
// it are the tool's own. Each run is a fresh module instance, so it starts as a new
// process does: an empty working directory, empty standard input, nothing held.
// Exit codes are the tool's; 64 when argv[1] names no tool (nothing else is done then).
#include <cstdio>
#include <cstring>

#include "aliaschk/aliaschk.h"
#include "aliaslst/aliaslst.h"
#include "aliaspak/aliaspak.h"
#include "frame/prologue.h"
#include "frame/run.h"
#include "routechk/routechk.h"
#include "routelst/routelst.h"
#include "routepak/routepak.h"

namespace {

struct Tool {
  const char* name;
  void (*run)();
};

constexpr Tool kTools[] = {
    {"routepak", RunRoutepak}, {"aliaspak", RunAliaspak}, {"aliaslst", RunAliaslst},
    {"routelst", RunRoutelst}, {"routechk", RunRoutechk}, {"aliaschk", RunAliaschk},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const Tool& tool : kTools) {
      if (std::strcmp(argv[1], tool.name) != 0) continue;
      // The tool sees its own name as the program and the rest as its arguments, as
      // its native main does.
      StartTool(argc - 1, argv + 1);
      OpenErrorChannel();
      tool.run();  // never returns: the tool ends the process with its exit code
    }
  }
  std::fputs("usage: tevo_web routepak|aliaspak|aliaslst|routelst|routechk|aliaschk ARG...\n",
             stderr);
  return 64;
}
