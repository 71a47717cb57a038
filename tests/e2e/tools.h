// The six tools as the end-to-end tests run them: name, executable (from the test's
// compile definitions) and the banner each writes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "e2e/expect.h"
#include "support/files.h"
#include "support/test_locale.h"
#include "support/tool_run.h"

namespace expect {

struct Tool {
  const char* name;
  const char* exe;
  std::string banner;
};

inline std::vector<Tool> Tools() {
  return {{"routepak", ROUTEPAK_EXE, RouteBanner()},
          {"aliaspak", ALIASPAK_EXE, PakBanner()},
          {"aliaslst", ALIASLST_EXE, LstBanner()},
          {"routelst", ROUTELST_EXE, RoutelstBanner()},
          {"routechk", ROUTECHK_EXE, ChkBanner("ROUTECHK")},
          {"aliaschk", ALIASCHK_EXE, ChkBanner("ALIASCHK")}};
}

// What --version prints: the command's name with the family and its version, then the
// copyright and the licence.
inline std::string VersionText(const std::string& name) {
  return name + " (tevo-udtools) 1.0.0\r\n" +
         "Copyright (c) 2026 tevo-udtools contributors\r\n"
         "License MIT: <https://opensource.org/licenses/MIT>. There is NO WARRANTY.\r\n";
}

// Runs `tool` in `dir` with `args` and no standard input.
inline RunResult RunTool(const Tool& tool, const TempDir& dir, std::vector<std::string> args) {
  return Run(ToolChild(tool.exe, dir, std::move(args)));
}

}  // namespace expect
