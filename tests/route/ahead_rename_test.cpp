// routechk's reader ahead reads the file the run opened, never its name again: a new
// file renamed over the source's name at any request of the run, in both request modes,
// leaves the report all of the new file up to the request that opens the source, and
// all of the old one from there on, never the old lines with the new file's lines ahead.
#include <gtest/gtest.h>

#include <string>

#include "common/request_log.h"
#include "fuzz/run_tool.h"
#include "host/host_memory.h"
#include "routechk/routechk.h"
#include "support/sjis.h"

namespace {

const std::string kSource = "S.TXT";

struct Outcome {
  int code;
  std::string output;
  std::string error;
  std::size_t requests;
  bool renamed;
  bool over_open;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.code == b.code && a.output == b.output && a.error == b.error;
}

// One run of routechk on `source`, with `other` renamed over it at request `rename_at`
// (none when negative).
Outcome Check(RequestMode mode, const std::string& source, const std::string& other,
              long long rename_at) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files[kSource] = source;
  machine.rename_at = rename_at;
  machine.rename_name = kSource;
  machine.rename_bytes = other;
  RequestMode before = ChosenRequestMode();
  SetRequestMode(mode);
  int code = memory_host::RunTool(RunRoutechk, {kSource});
  SetRequestMode(before);
  return {code,           machine.output,  machine.error, machine.requests,
          machine.renamed, machine.renamed_over_open};
}

TEST(AheadRename, TheReaderAheadReadsTheOpenFile) {
  // The old file: A has no values of its own and starts where B does. The new one: B has
  // none either, and the lines ahead of B's decide otherwise.
  const std::string old_file = Sjis("# A 東京 1\r\n# B 大阪 1\r\n5\r\n");
  const std::string new_file = Sjis("# A 東京 1\r\n# B 大阪 1\r\n# C 京都 1\r\n");
  for (RequestMode mode : {RequestMode::kModel, RequestMode::kCoalesced}) {
    SCOPED_TRACE(mode == RequestMode::kModel ? "model" : "coalesced");
    Outcome of_old = Check(mode, old_file, old_file, -1);
    Outcome of_new = Check(mode, new_file, new_file, -1);
    ASSERT_FALSE(of_old == of_new) << "the two files must be told apart by their reports";
    ASSERT_GT(of_old.requests, 2u);
    // Up to the source's open the new file is read; from there on, the old one.
    bool open_met = false;
    for (long long at = 0; at <= static_cast<long long>(of_old.requests); ++at) {
      SCOPED_TRACE(at);
      Outcome got = Check(mode, old_file, new_file, at);
      open_met = open_met || got.over_open || !got.renamed;
      EXPECT_TRUE(got == (open_met ? of_old : of_new)) << got.output;
    }
    EXPECT_TRUE(open_met);
  }
}

}  // namespace
