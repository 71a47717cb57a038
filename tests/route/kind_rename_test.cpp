// routechk tells a file's kind (source or route listing) by the file the run opened,
// never by its name again: a route listing renamed over a source, or a source over a
// listing, at any request of the run, in both request modes, leaves a report wholly of
// one of the two files: of the new one up to the request that opens the name, of the
// old one from there on, never one file's kind with the other's lines.
#include <gtest/gtest.h>

#include <string>

#include "common/request_log.h"
#include "formats/route_listing.h"
#include "fuzz/run_tool.h"
#include "host/host_memory.h"
#include "routechk/routechk.h"
#include "support/sjis.h"

namespace {

const std::string kName = "U.TXT";
const std::string kData = "TEVO_URT.DAT";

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

// A listing of two routes whose first is not closed by a 0 (a finding), with its data.
std::string Listing() {
  std::string listing;
  char line[64];
  char* end = FormatListingLine(line, "A", Sjis("東京"), 1, 1);
  listing.append(line, end) += "\r\n";
  end = FormatListingLine(line, "B", Sjis("大阪"), 1, 3);
  listing.append(line, end) += "\r\n";
  return listing;
}
const std::string kValues = std::string("\x05\x00\x06\x00\x07\x00\x00\x00", 8);

// One run of routechk on `file`, with `other` renamed over it at request `rename_at`
// (none when negative); the route data file beside both.
Outcome Check(RequestMode mode, const std::string& file, const std::string& other,
              long long rename_at) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files[kName] = file;
  machine.files[kData] = kValues;
  machine.rename_at = rename_at;
  machine.rename_name = kName;
  machine.rename_bytes = other;
  RequestMode before = ChosenRequestMode();
  SetRequestMode(mode);
  int code = memory_host::RunTool(RunRoutechk, {kName});
  SetRequestMode(before);
  return {code,
          machine.output,
          machine.error,
          machine.requests,
          machine.renamed,
          machine.renamed_over_open};
}

TEST(KindRename, TheKindIsOfTheOpenFile) {
  const std::string listing = Listing();
  // A source with a finding of its own (a route without values).
  const std::string source = Sjis("# A 東京 1\r\n# B 大阪 1\r\n5\r\n0\r\n");
  struct Case {
    const char* name;
    const std::string& old_file;
    const std::string& new_file;
  };
  for (const Case& c : {Case{"listing over a source", source, listing},
                        Case{"source over a listing", listing, source}}) {
    for (RequestMode mode : {RequestMode::kModel, RequestMode::kCoalesced}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(mode == RequestMode::kModel ? "model" : "coalesced");
      Outcome of_old = Check(mode, c.old_file, c.old_file, -1);
      Outcome of_new = Check(mode, c.new_file, c.new_file, -1);
      ASSERT_FALSE(of_old == of_new) << "the two files must be told apart by their reports";
      ASSERT_GT(of_old.requests, 2u);
      bool open_met = false;
      for (long long at = 0; at <= static_cast<long long>(of_old.requests); ++at) {
        SCOPED_TRACE(at);
        Outcome got = Check(mode, c.old_file, c.new_file, at);
        open_met = open_met || got.over_open || !got.renamed;
        EXPECT_TRUE(got == (open_met ? of_old : of_new)) << got.output << got.error;
      }
      EXPECT_TRUE(open_met);
    }
  }
}

}  // namespace
