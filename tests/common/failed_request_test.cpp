// The request and the file a pending failure came from, as the status records them for
// the words a terminal gets: the name a file was opened or created with (kept beside its
// handle while it is open, and for an open that failed), the standard handle, and which
// of several open files a failure met.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "common/io.h"
#include "modes.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

class FailedRequestTest : public InBothModes {
 protected:
  void SetUp() override {
    InBothModes::SetUp();
    StartLayerRun();
  }
  void TearDown() override {
    StartLayerRun();
    InBothModes::TearDown();
  }
  std::string Name(const std::string& file) const { return NameBytes(dir_.path() / file); }

  // The pending failure's number, request and file name; the failure is taken off.
  struct Seen {
    std::uint16_t error;
    Request what;
    std::string name;
    int standard;
  };
  static Seen Take() {
    const FailedRequest failed = Layer().status.failed;
    Seen seen{0, failed.what, std::string(NameOf(failed.named)), failed.standard};
    seen.error = TakeIoStatus();
    return seen;
  }
  static void ExpectSeen(const Seen& seen, std::uint16_t error, Request what,
                         const std::string& name, int standard = -1) {
    EXPECT_EQ(seen.error, error);
    EXPECT_EQ(static_cast<int>(seen.what), static_cast<int>(what));
    EXPECT_EQ(seen.name, name);
    EXPECT_EQ(seen.standard, standard);
  }

  TempDir dir_;
};
INSTANTIATE_IN_BOTH_MODES(FailedRequestTest);

// A failed open or create keeps the name it was asked with.
TEST_P(FailedRequestTest, AFailedOpenOrCreateNamesItsFile) {
  TextStream text;
  OpenTextForReading(text, Name("missing.txt"));
  ExpectSeen(Take(), 2, Request::kOpen, Name("missing.txt"));
  RecordFile records;
  CreateRecordFile(records, Name("no/such/dir/T.DAT"), 2);
  ExpectSeen(Take(), 3, Request::kCreate, Name("no/such/dir/T.DAT"));
  OpenRecordFileForReading(records, Name("gone.dat"), 2);
  ExpectSeen(Take(), 2, Request::kOpen, Name("gone.dat"));
}

// With two files open, a short read names the file it met, not the other one; once a
// file is closed its entry serves the next open, and the name there is the new one.
TEST_P(FailedRequestTest, AFailureNamesTheFileItMetAmongOthers) {
  WriteBytes(dir_.path() / "a.dat", "aaaa");
  WriteBytes(dir_.path() / "b.dat", "b");
  RecordFile a;
  RecordFile b;
  OpenRecordFileForReading(a, Name("a.dat"), 2);
  OpenRecordFileForReading(b, Name("b.dat"), 2);
  ASSERT_EQ(TakeIoStatus(), 0);
  std::array<unsigned char, 2> record{};
  ReadRecord(a, record.data());
  ASSERT_EQ(TakeIoStatus(), 0);
  ReadRecord(b, record.data());
  ExpectSeen(Take(), 100, Request::kRead, Name("b.dat"));
  CloseRecordFile(b);
  ASSERT_EQ(TakeIoStatus(), 0);
  WriteBytes(dir_.path() / "c.dat", "c");
  OpenRecordFileForReading(b, Name("c.dat"), 2);
  ASSERT_EQ(TakeIoStatus(), 0);
  ReadRecord(b, record.data());
  ExpectSeen(Take(), 100, Request::kRead, Name("c.dat"));
  ReadRecord(a, record.data());
  ReadRecord(a, record.data());
  ExpectSeen(Take(), 100, Request::kRead, Name("a.dat"));
  CloseRecordFile(a);
  CloseRecordFile(b);
  EXPECT_EQ(TakeIoStatus(), 0);
  // A closed file is no file of the run any more: its use fails without a name.
  CloseRecordFile(a);
  ExpectSeen(Take(), 103, Request::kClose, "");
}

// A stream that is not open for writing is said as a write to no known file; standard
// input read as if written is said as standard input.
TEST_P(FailedRequestTest, RequestsWithoutANameSayTheirKindAndHandle) {
  TextStream closed;
  WriteText(closed, "x");
  ExpectSeen(Take(), 105, Request::kWrite, "");
  OpenStandardText(gStandardInput, 0, false, Delivery::kByDevice);
  WriteText(gStandardInput, "x");
  ExpectSeen(Take(), 105, Request::kWrite, "", 0);
}

}  // namespace
