// The two request modes of the layer with the real host backend: the coalesced mode
// held against the one-request mode, with the same files, reports and exit codes and
// the writes reaching the host only when played.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "child.h"
#include "common/io.h"
#include "common/request_log.h"
#include "frame/prologue.h"
#include "host/host.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// In a child: standard output to `out`, StartTool with no arguments.
[[maybe_unused]] void StartChild(const fs::path& out) {
  RedirectOrDie(1, out, O_WRONLY | O_CREAT | O_TRUNC);
  static FakeArgv argv({"tool"});
  StartTool(argv.argc(), argv.argv());
}

long SizeOf(const fs::path& path) {
  return static_cast<long>(fs::file_size(path));
}

#ifndef _WIN32
// In a child: standard output to `out`, a file-size limit of 1001 bytes, then 1000
// turns of a byte of text and a 4-byte record, with a short line on standard output
// every fourth turn; the record file reaches the limit first.
void WriteUntilTheLimit(RequestMode mode, const fs::path& out, const fs::path& text,
                        const fs::path& data) {
  SetRequestMode(mode);
  StartChild(out);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 1001;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kChildSetupFailed);
  TextStream list;
  CreateText(list, text.string());
  CheckIo({2, 1});
  RecordFile values;
  CreateRecordFile(values, data.string(), 4);
  CheckIo({2, 2});
  for (int i = 0; i < 1000; ++i) {
    if (i % 4 == 0) {
      WriteText(gStandardOutput, std::to_string(i % 10));
      WriteLineEnd(gStandardOutput);
      CheckIo({2, 3});
    }
    WriteText(list, "x");
    CheckIo({2, 4});
    const unsigned char value[4] = {1, 2, 3, 4};
    WriteRecord(values, value);
    CheckIo({2, 5});
  }
  CloseRecordFile(values);  // plays the log
  CheckIo({2, 6});
  _exit(kChildSetupFailed + 1);
}
#endif

class RequestModeTest : public ::testing::Test {
 protected:
  // Each test chooses its mode; the next test finds the mode it was started in.
  void SetUp() override { before_ = ChosenRequestMode(); }
  void TearDown() override {
    SetRequestMode(before_);
    request_log::Reset();
  }
  RequestMode before_ = RequestMode::kCoalesced;
  fs::path Path(const std::string& name) const { return dir_.path() / name; }
  TempDir dir_;
};

TEST_F(RequestModeTest, CoalescedWritesReachTheHostWhenPlayedAndHoldTheModelsBytes) {
  SetRequestMode(RequestMode::kCoalesced);
  request_log::Reset();
  const fs::path text = Path("list.txt");
  const fs::path data = Path("data.dat");
  TextStream list;
  CreateText(list, text.string());
  ASSERT_EQ(TakeIoStatus(), 0);
  RecordFile values;
  CreateRecordFile(values, data.string(), 2);
  ASSERT_EQ(TakeIoStatus(), 0);
  std::string expected_text;
  std::string expected_data;
  for (int i = 0; i < 3000; ++i) {
    std::string line = "line ";
    line += std::to_string(i);
    WriteText(list, line);
    WriteLineEnd(list);
    expected_text += line + "\r\n";
    const unsigned char value[2] = {static_cast<unsigned char>(i),
                                    static_cast<unsigned char>(i >> 8)};
    WriteRecord(values, value);
    expected_data.append(reinterpret_cast<const char*>(value), 2);
    CheckIo({2, 1});
  }
  // Nothing was played yet: no open, seek or close came between the writes.
  EXPECT_EQ(SizeOf(text), 0);
  EXPECT_EQ(SizeOf(data), 0);
  // Closing one file plays the whole log (the other file stays held until its close).
  CloseText(list);
  CheckIo({2, 2});
  EXPECT_EQ(ReadBytes(text), expected_text);
  EXPECT_EQ(SizeOf(data), static_cast<long>(expected_data.size()));
  CloseRecordFile(values);
  CheckIo({2, 3});
  EXPECT_EQ(ReadBytes(data), expected_data);
}

TEST_F(RequestModeTest, CoalescedReadsServeTheModelsBlocksAndRecords) {
  const fs::path source = Path("source.txt");
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += 'L';
    text += std::to_string(i);
    text += i % 3 ? "\r\n" : "\n";
  }
  WriteBytes(source, text);
  for (RequestMode mode : {RequestMode::kModel, RequestMode::kCoalesced}) {
    SetRequestMode(mode);
    request_log::Reset();
    TextStream input;
    OpenTextForReading(input, source.string());
    ASSERT_EQ(TakeIoStatus(), 0);
    std::string lines;
    ShortText line;
    while (!AtEndOfText(input)) {
      ReadTextLine(input, line);
      lines += std::string(line.view()) + "|";
    }
    CloseText(input);
    ASSERT_EQ(TakeIoStatus(), 0);
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
      expected += 'L';
      expected += std::to_string(i);
      expected += '|';
    }
    EXPECT_EQ(lines, expected);

    RecordFile records;
    OpenRecordFileForReading(records, source.string(), 28);
    ASSERT_EQ(TakeIoStatus(), 0);
    std::int64_t count = RecordCount(records);
    ASSERT_EQ(count, static_cast<std::int64_t>(text.size() / 28));
    std::string back;
    unsigned char record[28];
    for (std::int64_t k = 0; k < count; ++k) {
      ReadRecord(records, record);
      back.append(reinterpret_cast<const char*>(record), 28);
    }
    EXPECT_EQ(TakeIoStatus(), 0);
    ReadRecord(records, record);  // the partial record at the end
    EXPECT_EQ(TakeIoStatus(), 100);
    CloseRecordFile(records);
    EXPECT_EQ(TakeIoStatus(), 0);
    EXPECT_EQ(back, text.substr(0, back.size()));
  }
}

// Two readers of one file taking turns (a checker's source and its reader ahead): each
// reads its own lines in either mode, though in the coalesced mode the turns' seeks
// land in the block the host gave and are served from it. The reader ahead runs from a
// few lines to past a whole block ahead and back behind the other.
TEST_F(RequestModeTest, TwoReadersOfOneFileEachReadTheirOwnLines) {
  const fs::path source = Path("source.txt");
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 6000; ++i) {
    std::string line = "L";
    line += std::to_string(i);
    expected.push_back(line);
    text += line;
    text += i % 3 ? "\r\n" : "\n";
  }
  WriteBytes(source, text);
  for (RequestMode mode : {RequestMode::kModel, RequestMode::kCoalesced}) {
    SetRequestMode(mode);
    request_log::Reset();
    TextStream input;
    TextStream ahead;
    OpenTextForReading(input, source.string());
    RewindText(input, SourceBytes::kAsIs);
    OpenTextAhead(ahead, input, SourceBytes::kAsIs);
    ASSERT_EQ(TakeIoStatus(), 0);
    std::size_t read = 0;
    std::size_t ahead_read = 0;
    ShortText line;
    for (int turn = 0; !AtEndOfText(input); ++turn) {
      ReadTextLine(input, line);
      ASSERT_LT(read, expected.size());
      EXPECT_EQ(line.view(), expected[read]) << "line " << read;
      ++read;
      // The reader ahead goes on up to 1 to 40000 bytes' worth of lines past this one.
      std::size_t goal = read + static_cast<std::size_t>(turn * 7919 % 4000);
      while (ahead_read < goal && !AtEndOfText(ahead)) {
        ReadTextLine(ahead, line);
        ASSERT_LT(ahead_read, expected.size());
        EXPECT_EQ(line.view(), expected[ahead_read]) << "line ahead " << ahead_read;
        ++ahead_read;
      }
      ASSERT_EQ(TakeIoStatus(), 0);
    }
    EXPECT_EQ(read, expected.size());
    CloseText(ahead);
    CloseText(input);
    EXPECT_EQ(TakeIoStatus(), 0);
  }
}

// Two files written in turn; the record file meets a file-size limit first. The model
// stops at the record that crosses it; the coalesced mode finds that failure when it
// plays, and cuts the text file back to what the model had written by then.
TEST_F(RequestModeTest, AFailedPlayEndsAsTheModelEndsWithFilesCutBack) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to make a write short";
#else
  struct Outcome {
    std::string text, data, out;
  };
  Outcome outcomes[2];
  const RequestMode modes[2] = {RequestMode::kModel, RequestMode::kCoalesced};
  for (int m = 0; m < 2; ++m) {
    const fs::path out = Path("out" + std::to_string(m) + ".txt");
    const fs::path text = Path("list" + std::to_string(m) + ".txt");
    const fs::path data = Path("data" + std::to_string(m) + ".dat");
    EXPECT_EXIT(WriteUntilTheLimit(modes[m], out, text, data), ::testing::ExitedWithCode(101), "");
    outcomes[m] = {ReadBytes(text), ReadBytes(data), ReadBytes(out)};
  }
  // The 251st record crosses 1001 bytes: 1 of its bytes fits.
  EXPECT_EQ(outcomes[0].data.size(), 1001u);
  EXPECT_EQ(outcomes[0].text, std::string(128, 'x'));
  EXPECT_TRUE(outcomes[0].out.size() == 63 * 3 + 33 &&
              outcomes[0].out.substr(outcomes[0].out.size() - 33) ==
                  "Runtime error 101 at 0002:0005.\r\n")
      << outcomes[0].out;
  EXPECT_EQ(outcomes[1].text, outcomes[0].text);
  EXPECT_EQ(outcomes[1].data, outcomes[0].data);
  EXPECT_EQ(outcomes[1].out, outcomes[0].out);
#endif
}

// The host's cut, which a failed play uses to give a file back the model's length.
TEST_F(RequestModeTest, HostCutToShortensAFileAndKeepsThePosition) {
  const fs::path file = Path("cut.dat");
  HostHandle handle = kNoHandle;
  bool created = false;
  ASSERT_EQ(HostCreate(file.string().c_str(), HostCreation::kEither, &handle, &created), kHostOk);
  ASSERT_EQ(HostTruncate(handle), kHostOk);
  const std::string bytes(100, 'b');
  std::uint32_t done = 0;
  ASSERT_EQ(HostWrite(handle, bytes.data(), 100, &done), kHostOk);
  ASSERT_EQ(done, 100u);
  EXPECT_EQ(HostCutTo(handle, 40), kHostOk);
  std::int64_t position = 0;
  EXPECT_EQ(HostSeek(handle, 0, HostOrigin::kCurrent, &position), kHostOk);
  EXPECT_EQ(position, 100);
  EXPECT_EQ(HostSeek(handle, 0, HostOrigin::kEnd, &position), kHostOk);
  EXPECT_EQ(position, 40);
  EXPECT_EQ(HostCutTo(handle, 70), kHostOk);  // never longer than it is
  EXPECT_EQ(HostSeek(handle, 0, HostOrigin::kEnd, &position), kHostOk);
  EXPECT_EQ(HostClose(handle), kHostOk);
  EXPECT_EQ(ReadBytes(file), std::string(40, 'b'));
}

}  // namespace
