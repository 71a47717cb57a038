// routelst's standard output under a failed read at every request, in both request
// modes: what stands in front of the run-time error report is whole lines of the
// fault-free listing (each ended with CR LF), so the report always starts a line of its
// own. (A failed delivery of standard output itself leaves the blocks delivered before
// it, as the model does: there a line can be cut, and nothing is asked of it here.) The
// values are pairs, so that a fault can strike the read of a line's second value; the
// data file (2,200 bytes) is longer than one read block of the small log (2 KB), where
// a pair straddles the block boundary, so that the coalesced mode meets a failed block
// read between the two values of a line too (the shipped log reads it in one block).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/io.h"
#include "common/request_log.h"
#include "fuzz/run_tool.h"
#include "host/host_memory.h"
#include "routelst/routelst.h"

namespace {

const std::string kListing = "TEVO_USD.RT";
const std::string kData = "TEVO_URT.DAT";

// The values 0, then 1..count-1 (positive): with the lone 0 first, the pairs are
// (2, 3), (4, 5), ..., so value 1024 and value 1025 share a line.
std::string Data(int count) {
  std::string data;
  for (int v = 0; v < count; ++v) {
    int value = v == 0 ? 0 : 1000 + v;
    data.push_back(static_cast<char>(value & 0xFF));
    data.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  return data;
}

struct Outcome {
  int code;
  std::string output;
  bool met;
  std::string kind;  // of the request the fault failed
  std::size_t requests;
};

Outcome List(RequestMode mode, long long fault_at) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files[kListing] = "";
  machine.files[kData] = Data(1100);
  machine.fault_at = fault_at;
  RequestMode before = ChosenRequestMode();
  SetRequestMode(mode);
  int code = memory_host::RunTool(RunRoutelst, {kListing});
  SetRequestMode(before);
  return {code, machine.output, machine.fault_met, machine.fault_kind, machine.requests};
}

// True when `output` is a run of whole lines that the fault-free listing begins with,
// followed by nothing or by one report line.
::testing::AssertionResult WholeLinesThenReport(const std::string& output,
                                                const std::string& complete) {
  std::size_t report = output.find("Runtime error ");
  std::string front = output.substr(0, report == std::string::npos ? output.size() : report);
  if (complete.compare(0, front.size(), front) != 0) {
    return ::testing::AssertionFailure() << "not the fault-free listing's start";
  }
  if (!front.empty() && front.compare(front.size() - 2, 2, "\r\n") != 0) {
    return ::testing::AssertionFailure()
           << "a line cut short: ..." << output.substr(front.size() < 20 ? 0 : front.size() - 20);
  }
  if (report != std::string::npos) {
    std::string line = output.substr(report);
    if (line.size() != 33 || line.compare(31, 2, "\r\n") != 0) {
      return ::testing::AssertionFailure() << "not one report line: " << line;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(RoutelstWholeLines, ReportStartsALineUnderEveryFault) {
  const Outcome complete = List(RequestMode::kModel, -1);
  ASSERT_EQ(complete.code, 0);
  ASSERT_NE(complete.output.find("\r\n2023 2024\r\n"), std::string::npos);
  const std::string value_read = "Runtime error 162 at 0005:000B.\r\n";
  for (RequestMode mode : {RequestMode::kModel, RequestMode::kCoalesced}) {
    EXPECT_EQ(List(mode, -1).output, complete.output);
    // Reads of a value that failed behind a line of values: the cases this is about.
    std::size_t behind_values = 0;
    for (long long k = 0; k < static_cast<long long>(complete.requests); ++k) {
      SCOPED_TRACE(std::to_string(k) + (mode == RequestMode::kModel ? " model" : " coalesced"));
      const Outcome faulted = List(mode, k);
      if (!faulted.met || faulted.kind != "read") continue;
      EXPECT_EQ(faulted.code, 162);
      ASSERT_TRUE(WholeLinesThenReport(faulted.output, complete.output));
      const std::string& out = faulted.output;
      if (out.size() > value_read.size() &&
          out.compare(out.size() - value_read.size(), value_read.size(), value_read) == 0 &&
          out.find("\r\n1001 1002\r\n") != std::string::npos) {
        ++behind_values;
      }
    }
    // The coalesced mode reads the data file in blocks: a value of a line can fail there
    // only when a block ends between the two values of a line.
    if (mode == RequestMode::kModel || DATA_SPANS_READ_BLOCKS) {
      EXPECT_GT(behind_values, 0u);
    }
  }
}

}  // namespace
