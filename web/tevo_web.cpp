// The six tools in one WebAssembly module: argv[1] names the tool, the arguments after
// it are the tool's own. Each run is a fresh module instance, so it starts as a new
// process does: an empty working directory, empty standard input, nothing held.
// Exit codes are the tool's; 64 when argv[1] names no tool (nothing else is done then).
// argv[1] may name one of the page's services instead (web/page_services.h).
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "aliaschk/aliaschk.h"
#include "aliaslst/aliaslst.h"
#include "aliaspak/aliaspak.h"
#include "frame/prologue.h"
#include "frame/units.h"
#include "routechk/routechk.h"
#include "routelst/routelst.h"
#include "routepak/routepak.h"
#include "web/page_services.h"

namespace {

// Each tool's run, by its unit (its name is the unit's, frame/units.h).
struct Tool {
  std::uint16_t unit;
  void (*run)();
};

constexpr Tool kTools[] = {
    {unit::kRoutepak, RunRoutepak}, {unit::kAliaspak, RunAliaspak}, {unit::kAliaslst, RunAliaslst},
    {unit::kRoutelst, RunRoutelst}, {unit::kRoutechk, RunRoutechk}, {unit::kAliaschk, RunAliaschk},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const Tool& tool : kTools) {
      if (ToolNameOf(tool.unit) != argv[1]) continue;
      // The tool sees its own name as the program and the rest as its arguments, as
      // its native main does.
      ToolMain(argc - 1, argv + 1, tool.run);
    }
    int code = RunPageService(argv[1], argc - 2, argv + 2);
    if (code >= 0) return code;
  }
  std::fputs("usage: tevo_web ", stderr);
  for (const Tool& tool : kTools) {
    std::string_view name = ToolNameOf(tool.unit);
    if (tool.unit != kTools[0].unit) std::fputc('|', stderr);
    std::fwrite(name.data(), 1, name.size(), stderr);
  }
  std::fputs(" ARG...\n", stderr);
  return 64;
}
