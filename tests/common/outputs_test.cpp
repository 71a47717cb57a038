// Outputs and holds: an output keeps its old bytes until every output is open, a
// failure is final for every stream and record file, and a file another program holds
// is refused with 32 wherever it is met.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "common/io.h"
#include "frame/prologue.h"
#include "modes.h"
#include "support/files.h"
#include "text/routines.h"

namespace fs = std::filesystem;

namespace {

class OutputsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TakeIoStatus(), 0) << "a failure was left pending"; }

  std::string Name(const std::string& file) const { return NameBytes(dir_.path() / file); }
  fs::path Path(const std::string& file) const { return dir_.path() / file; }

  TempDir dir_;
};

// The same, run in both request modes: the coalesced mode logs the writes to an
// emptied output and hands them to the host only when it plays the log (at a close).
class OutputsInBothModesTest : public InBothModes {
 protected:
  void SetUp() override {
    InBothModes::SetUp();
    ASSERT_EQ(TakeIoStatus(), 0) << "a failure was left pending";
  }
  std::string Name(const std::string& file) const { return NameBytes(dir_.path() / file); }
  fs::path Path(const std::string& file) const { return dir_.path() / file; }
  TempDir dir_;
};
INSTANTIATE_IN_BOTH_MODES(OutputsInBothModesTest);

// Both outputs keep their bytes while they are opened one after the other; the first
// operation on either empties both, so what is written lands in empty files. (The
// sizes are looked at while the files are open: on Windows nobody else may read an
// output while it is held.)
TEST_P(OutputsInBothModesTest, OutputsAreEmptiedTogetherOnceAllAreOpen) {
  WriteBytes(Path("a.txt"), "old text");
  WriteBytes(Path("b.dat"), "old records");
  TextStream text;
  RecordFile records;
  CreateText(text, Name("a.txt"));
  CreateRecordFile(records, Name("b.dat"), 2);
  ASSERT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(fs::file_size(Path("a.txt")), 8u);
  EXPECT_EQ(fs::file_size(Path("b.dat")), 11u);
  const unsigned char value[2] = {'4', '2'};
  WriteRecord(records, value);
  ASSERT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(fs::file_size(Path("a.txt")), 0u) << "emptied with the other output";
  EXPECT_EQ(fs::file_size(Path("b.dat")), Model() ? 2u : 0u) << "coalesced: not played yet";
  WriteText(text, "new");
  CloseText(text);
  CloseRecordFile(records);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(ReadBytes(Path("a.txt")), "new");
  EXPECT_EQ(ReadBytes(Path("b.dat")), "42");
}

// An output that cannot be opened (a directory in its place) leaves the one opened
// before it as it was, also through the end of the run's other files.
TEST_F(OutputsTest, AnOutputThatCannotBeOpenedLeavesTheOthersAsTheyWere) {
  WriteBytes(Path("a.txt"), "old text");
  fs::create_directory(Path("b.dat"));
  TextStream text;
  RecordFile records;
  CreateText(text, Name("a.txt"));
  ASSERT_EQ(TakeIoStatus(), 0);
  CreateRecordFile(records, Name("b.dat"), 2);
  EXPECT_FALSE(records.open);
  CloseText(text);  // under the pending failure: no emptying
  EXPECT_EQ(TakeIoStatus(), 5);
  EXPECT_EQ(ReadBytes(Path("a.txt")), "old text");
}

// While a failure is pending nothing reaches a file: no text, no record (so the second
// value of a pair is not written when the first failed), no repositioning.
TEST_P(OutputsInBothModesTest, NothingReachesAFileWhileAFailureIsPending) {
  TextStream text;
  RecordFile records;
  CreateText(text, Name("a.txt"));
  CreateRecordFile(records, Name("b.dat"), 2);
  const unsigned char value[2] = {'1', '2'};
  WriteRecord(records, value);
  ASSERT_EQ(TakeIoStatus(), 0);
  TextStream closed;
  CloseText(closed);  // 103, pending from here on
  WriteText(text, std::string(300, 'x'));
  WriteLineEnd(text);
  WriteRecord(records, value);
  SeekRecord(records, 0);
  WriteRecord(records, value);
  EXPECT_EQ(fs::file_size(Path("a.txt")), 0u);
  EXPECT_EQ(fs::file_size(Path("b.dat")), Model() ? 2u : 0u) << "coalesced: not played yet";
  EXPECT_EQ(TakeIoStatus(), 103);
  CloseText(text);
  CloseRecordFile(records);
  ASSERT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(ReadBytes(Path("a.txt")), "");
  EXPECT_EQ(ReadBytes(Path("b.dat")), "12");
}

// Another program's exclusive hold: the existence test, a listing's open and an
// output's open all meet 32, and the held file keeps its bytes. A shared hold lets
// readers and listers in and keeps writers out.
TEST_F(OutputsTest, HeldFilesAreRefusedWith32) {
  WriteBytes(Path("held.dat"), "held bytes");
  TextStream text;
  RecordFile records;
  {
    HeldFile held(Path("held.dat"), true);
    EXPECT_EQ(ProbeFile(Name("held.dat")), 32);
    OpenRecordFileForReading(records, Name("held.dat"), 2);
    EXPECT_EQ(TakeIoStatus(), 32);
    OpenTextForListing(text, Name("held.dat"));
    EXPECT_EQ(TakeIoStatus(), 32);
    CreateText(text, Name("held.dat"));
    EXPECT_EQ(TakeIoStatus(), 32);
    CreateRecordFile(records, Name("held.dat"), 2);
    EXPECT_EQ(TakeIoStatus(), 32);
    EXPECT_FALSE(records.open);
  }
  EXPECT_EQ(ReadBytes(Path("held.dat")), "held bytes");
  {
    HeldFile held(Path("held.dat"), false);
    EXPECT_EQ(ProbeFile(Name("held.dat")), 0);
    OpenRecordFileForReading(records, Name("held.dat"), 2);
    EXPECT_EQ(TakeIoStatus(), 0);
    CloseRecordFile(records);
    OpenTextForListing(text, Name("held.dat"));
    EXPECT_EQ(TakeIoStatus(), 0);
    CloseText(text);
    CreateRecordFile(records, Name("held.dat"), 2);
    EXPECT_EQ(TakeIoStatus(), 32);
  }
  EXPECT_EQ(ReadBytes(Path("held.dat")), "held bytes");
  // A file this run lists is held shared: another program cannot write it meanwhile.
  OpenRecordFileForReading(records, Name("held.dat"), 2);
  ASSERT_EQ(TakeIoStatus(), 0);
  TextStream writer;
  CreateText(writer, Name("held.dat"));
  EXPECT_EQ(TakeIoStatus(), 32);
  CloseRecordFile(records);
  EXPECT_EQ(TakeIoStatus(), 0);
}

// The existence test's answers: absent only for no such file.
TEST_F(OutputsTest, ProbeTellsMissingFromUnknown) {
  WriteBytes(Path("there.txt"), "x");
  fs::create_directory(Path("dir"));
  EXPECT_EQ(ProbeFile(Name("there.txt")), 0);
  EXPECT_EQ(ProbeFile(Name("missing.txt")), 2);
  EXPECT_EQ(ProbeFile(Name("nowhere/missing.txt")), 3);
  EXPECT_EQ(ProbeFile(Name("dir")), 5);
  EXPECT_TRUE(FileExists(Name("there.txt")));
  EXPECT_FALSE(FileExists(Name("dir")));
  EXPECT_EQ(TakeIoStatus(), 0);
}

// The host tells whether its create made the file. A new file is made only where no
// file is, is named only when published, and a name taken meanwhile is refused with
// the other program's bytes untouched; a new file given up is gone, an old one stays.
TEST_F(OutputsTest, HostMakesNewFilesWithoutTouchingAnotherProgramsFile) {
  WriteBytes(Path("old.txt"), "old");
  HostHandle handle = kNoHandle;
  bool created = true;
  ASSERT_EQ(HostCreate(Name("old.txt").c_str(), HostCreation::kEither, &handle, &created), kHostOk);
  EXPECT_FALSE(created);
  EXPECT_EQ(HostClose(handle), kHostOk);
  EXPECT_EQ(HostCreate(Name("old.txt").c_str(), HostCreation::kNew, &handle, &created),
            kHostFileExists);
  EXPECT_FALSE(created);
  EXPECT_EQ(ReadBytes(Path("old.txt")), "old");

  ASSERT_EQ(HostCreate(Name("new.txt").c_str(), HostCreation::kNew, &handle, &created), kHostOk);
  EXPECT_TRUE(created);
  EXPECT_EQ(HostDiscardCreated(handle, Name("new.txt").c_str()), kHostOk);
  EXPECT_FALSE(fs::exists(Path("new.txt")));

  ASSERT_EQ(HostCreate(Name("named.txt").c_str(), HostCreation::kNew, &handle, &created), kHostOk);
  ASSERT_EQ(HostPublish(handle, Name("named.txt").c_str()), kHostOk);
  std::uint32_t done = 0;
  ASSERT_EQ(HostWrite(handle, "x", 1, &done), kHostOk);
  EXPECT_EQ(HostClose(handle), kHostOk);
  EXPECT_EQ(ReadBytes(Path("named.txt")), "x");

  // Another program makes the file between this run's create and its publishing.
  ASSERT_EQ(HostCreate(Name("raced.txt").c_str(), HostCreation::kNew, &handle, &created), kHostOk);
#ifdef _WIN32
  // Windows names a new file at once, held against every other writer.
  EXPECT_TRUE(fs::exists(Path("raced.txt")));
  EXPECT_EQ(HostDiscardCreated(handle, Name("raced.txt").c_str()), kHostOk);
  EXPECT_FALSE(fs::exists(Path("raced.txt")));
#else
  WriteBytes(Path("raced.txt"), "theirs");
  EXPECT_EQ(HostPublish(handle, Name("raced.txt").c_str()), kHostFileExists);
  EXPECT_EQ(HostDiscardCreated(handle, Name("raced.txt").c_str()), kHostOk);
  EXPECT_EQ(ReadBytes(Path("raced.txt")), "theirs");
#endif
}

}  // namespace

namespace {

// A write into a pipe whose reader has gone ends the process at once, without a
// report: by SIGPIPE on POSIX, with exit code 141 on Windows.
// A reader gone is a status like any failure: the write reports it, nothing more is
// done, and the frame's next look ends the process as the host ends a tool for it.
TEST(ReaderGoneDeathTest, WriteIntoAPipeWithoutReaderEndsTheRunAtTheNextCheck) {
  const auto write_into_dead_pipe = [] {
    RecordFile file;
#ifdef _WIN32
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) std::_Exit(3);
    CloseHandle(read_end);
    file.handle = reinterpret_cast<HostHandle>(write_end);
#else
    signal(SIGPIPE, SIG_IGN);  // as the tools run: the write fails instead
    int ends[2];
    if (pipe(ends) != 0) std::_Exit(3);
    close(ends[0]);
    file.handle = ends[1];
#endif
    file.open = true;
    file.record_size = 1;
    const unsigned char byte = 'x';
    WriteRecord(file, &byte);
    if (!Halted()) std::_Exit(5);
    CheckIo({1, 1});
    std::_Exit(4);  // not reached
  };
#ifdef _WIN32
  EXPECT_EXIT(write_into_dead_pipe(), ::testing::ExitedWithCode(kExitReaderGone), "");
#else
  EXPECT_EXIT(write_into_dead_pipe(), ::testing::KilledBySignal(SIGPIPE), "");
#endif
}

}  // namespace
