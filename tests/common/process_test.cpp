// Command-line arguments, the announce-or-ask step, and the ways a tool ends:
// StopProcess, the run-time error stop with its report, and the keyboard break.
// Ending runs in a child process (death tests) with its descriptors redirected.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "child.h"
#include "common/io.h"
#include "frame/prologue.h"
#include "host/host.h"
#include "modes.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/test_locale.h"
#include "text/routines.h"

namespace fs = std::filesystem;

namespace {

// ---- Arguments -------------------------------------------------------------------

class ArgumentsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Forget the fake argv and give the test process its signals back.
    HostStart(0, nullptr);
    signal(SIGINT, SIG_DFL);
#ifndef _WIN32
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
#endif
  }
};

struct ArgumentCase {
  const char* name;
  std::vector<std::string> argv;       // argv[1..]
  std::vector<std::string> arguments;  // what ArgumentCount/Argument give
};

TEST_F(ArgumentsTest, BlankArgumentsAreSkippedOthersKeptWhole) {
  const std::string long_argument = std::string(300, 'L') + ".TXT";
  const ArgumentCase cases[] = {
      {"none", {}, {}},
      {"blanks and tabs only", {" ", "\t", "  \t "}, {}},
      {"control bytes only", {"\x01\x1F", "\x20", ""}, {}},
      {"blank around", {" ", "ROUTE.TXT", "  ", "X"}, {"ROUTE.TXT", "X"}},
      {"quotes are ordinary bytes", {"\"ROUTE.TXT\"", "\"a b\""}, {"\"ROUTE.TXT\"", "\"a b\""}},
      {"blanks inside one argument stay", {" lead", "tail\t"}, {" lead", "tail\t"}},
      {"Shift-JIS", {Sjis("経路.TXT"), Sjis("表")}, {Sjis("経路.TXT"), Sjis("表")}},
      {"long argument whole", {long_argument}, {long_argument}},
  };
  for (const ArgumentCase& c : cases) {
    std::vector<std::string> args = {"tool"};
    args.insert(args.end(), c.argv.begin(), c.argv.end());
    FakeArgv argv(args);
    HostStart(argv.argc(), argv.argv());
    ASSERT_EQ(ArgumentCount(), c.arguments.size()) << c.name;
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      EXPECT_EQ(Argument(static_cast<int>(i + 1)).view(), c.arguments[i])
          << c.name << ", argument " << i + 1;
    }
    EXPECT_TRUE(Argument(static_cast<int>(c.arguments.size() + 1)).empty()) << c.name;
    EXPECT_TRUE(Argument(static_cast<int>(c.arguments.size() + 5)).empty()) << c.name;
    HostStart(0, nullptr);
  }
}

// ---- Ending ----------------------------------------------------------------------

// In the child: standard output to `out`, StartTool with no arguments.
void StartChild(const fs::path& out) {
  RedirectOrDie(1, out, O_WRONLY | O_CREAT | O_TRUNC);
  static FakeArgv argv({"tool"});
  StartTool(argv.argc(), argv.argv());
}

long SizeOfFd(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

class EndingDeathTest : public ::testing::Test {
 protected:
  fs::path Path(const char* name) const { return dir_.path() / name; }
  TempDir dir_;
};

TEST_F(EndingDeathTest, StopProcessDeliversBufferedStandardOutput) {
  const fs::path out = Path("out.txt");
  const std::string text = Sjis("一覧の行") + std::string(40, '-');
  EXPECT_EXIT(
      {
        StartChild(out);
        WriteText(gStandardOutput, text);
        WriteLineEnd(gStandardOutput);
        // Standard output on a file is buffered: nothing has reached it yet.
        if (SizeOfFd(1) != 0) _exit(kChildSetupFailed + 1);
        StopProcess(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadBytes(out), text + "\r\n");
}

TEST_F(EndingDeathTest, StopProcessEndsWithItsCode) {
  const fs::path out = Path("out.txt");
  EXPECT_EXIT(
      {
        StartChild(out);
        WriteText(gStandardOutput, "refused");
        StopProcess(1);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(ReadBytes(out), "refused") << "no report, no line end added";
}

TEST_F(EndingDeathTest, CheckIoStopsWithTheReportBehindStandardOutput) {
  const fs::path out = Path("out.txt");
  const fs::path missing = Path("missing.txt");
  // More than one 128-byte block, so part of it is delivered before the stop
  // and the rest by the end sequence.
  const std::string listing = std::string(150, 'a') + "\r\n" + std::string(50, 'b');
  EXPECT_EXIT(
      {
        StartChild(out);
        WriteText(gStandardOutput, listing);
        CheckIo({1, 7});  // nothing pending: returns
        TextStream input;
        OpenTextForReading(input, missing.string());
        CheckIo({1, 7});
        _exit(kChildSetupFailed + 1);  // CheckIo must not return
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(Show(ReadBytes(out)), Show(listing + "Runtime error 002 at 0001:0007.\r\n"));
}

TEST_F(EndingDeathTest, ReadPastTheLastRecordStopsWith100) {
  const fs::path out = Path("out.txt");
  const fs::path table = Path("table.dat");
  WriteBytes(table, std::string(28, 'r'));
  EXPECT_EXIT(
      {
        StartChild(out);
        RecordFile records;
        OpenRecordFileForReading(records, table.string(), 28);
        CheckIo({4, 2});
        unsigned char record[28];
        ReadRecord(records, record);
        CheckIo({4, 3});
        ReadRecord(records, record);
        CheckIo({4, 0x1F});
        _exit(kChildSetupFailed + 1);
      },
      ::testing::ExitedWithCode(100), "");
  EXPECT_EQ(ReadBytes(out), "Runtime error 100 at 0004:001F.\r\n");
}

struct ReportCase {
  std::uint16_t error;
  CheckSite site;
  const char* report;
};

TEST_F(EndingDeathTest, ReportHasThreeDigitsAndUpperCaseHexLocation) {
  const ReportCase cases[] = {
      {5, {2, 0x0A}, "Runtime error 005 at 0002:000A.\r\n"},
      {101, {0x00AB, 0xBEEF}, "Runtime error 101 at 00AB:BEEF.\r\n"},
      {162, {0xFFFF, 0}, "Runtime error 162 at FFFF:0000.\r\n"},
  };
  for (const ReportCase& c : cases) {
    const fs::path out = Path("out.txt");
    EXPECT_EXIT(
        {
          StartChild(out);
          RuntimeErrorStop(c.error, c.site);
        },
        ::testing::ExitedWithCode(c.error), "");
    const std::string report = ReadBytes(out);
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(report.size(), 33u);
  }
}

TEST_F(EndingDeathTest, OwnStreamKeepsOnlyDeliveredBlocksAfterAStop) {
  const fs::path out = Path("out.txt");
  const fs::path file = Path("list.txt");
  EXPECT_EXIT(
      {
        StartChild(out);
        TextStream list;
        CreateText(list, file.string());
        CheckIo({3, 1});
        WriteText(list, std::string(200, 'x'));
        WriteLineEnd(list);
        TextStream input;
        OpenTextForReading(input, Path("missing.txt").string());
        CheckIo({3, 2});
        _exit(kChildSetupFailed + 1);
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ReadBytes(file), std::string(128, 'x'));
  EXPECT_EQ(ReadBytes(out), "Runtime error 002 at 0003:0002.\r\n");
}

// A delivery the host takes only in part: the model stops at the check behind it; the
// coalesced mode meets the failure when it plays the log (here at the end) and stops
// at that same check, with the same bytes in the file and the same report.
class ShortDeliveryDeathTest : public InBothModes {
 protected:
  fs::path Path(const char* name) const { return dir_.path() / name; }
  TempDir dir_;
};
INSTANTIATE_IN_BOTH_MODES(ShortDeliveryDeathTest);

TEST_P(ShortDeliveryDeathTest, ShortDeliveryToAFileIs101AtItsCheck) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to make a delivery short";
#else
  const fs::path out = Path("out.txt");
  const fs::path file = Path("big.txt");
  EXPECT_EXIT(
      {
        StartChild(out);  // also keeps a file-size excess from raising a signal
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 100;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kChildSetupFailed);
        TextStream big;
        CreateText(big, file.string());
        CheckIo({2, 1});
        WriteText(big, std::string(128, 'x'));  // one block, of which 100 bytes fit
        CheckIo({2, 2});
        WriteText(gStandardOutput, "never shown");
        StopProcess(0);
      },
      ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(ReadBytes(file), std::string(100, 'x'));
  EXPECT_EQ(ReadBytes(out), "Runtime error 101 at 0002:0002.\r\n");
#endif
}

TEST_F(EndingDeathTest, TooManyOpenFilesIs4) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit of open handles to lower";
#else
  const fs::path out = Path("out.txt");
  const fs::path file = Path("in.txt");
  WriteBytes(file, "x");
  EXPECT_EXIT(
      {
        StartChild(out);
        // Descriptors 0, 1 and 2 are taken, so no further one is allowed.
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 3;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(kChildSetupFailed);
        TextStream input;
        OpenTextForReading(input, file.string());
        _exit(TakeIoStatus());
      },
      ::testing::ExitedWithCode(4), "");
#endif
}

TEST_F(EndingDeathTest, KeyboardBreakEndsWith255AndNoReport) {
  const fs::path out = Path("out.txt");
  const fs::path file = Path("in.txt");
  WriteBytes(file, "x\r\n");
  EXPECT_EXIT(
      {
        StartChild(out);
        WriteText(gStandardOutput, "before break");
#ifdef _WIN32
        if (!PressKeyboardBreak()) _exit(kChildSetupFailed);  // reported by the next host call
#else
        raise(SIGINT);  // reported by the next host call
#endif
        // The break is a status: the open and everything after it do nothing, and
        // the frame's next look ends the run.
        TextStream input;
        OpenTextForReading(input, file.string());
        if (input.state != StreamState::kClosed) _exit(kChildSetupFailed + 1);
        WriteText(gStandardOutput, " after break");
        WriteLineEnd(gStandardOutput);
        CheckIo({3, 1});
        _exit(kChildSetupFailed + 2);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(ReadBytes(out), "before break");
}

// ---- ConfirmOverwrite ------------------------------------------------------------

// In the child: standard input from `answers`, the error channel to `err`.
void StartAskingChild(const fs::path& answers, const fs::path& err) {
  RedirectOrDie(0, answers, O_RDONLY);
  RedirectOrDie(2, err, O_WRONLY | O_CREAT | O_TRUNC);
  RedirectOrDie(1, "/dev/null", O_WRONLY);
  static FakeArgv argv({"tool"});
  StartTool(argv.argc(), argv.argv());
  OpenErrorChannel();
}

class ConfirmOverwriteDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = dir_.path() / "ROUTE.DAT";
    WriteBytes(target_, "existing");
  }
  std::string Question() const {
    return target_.string() + Sjis(" がすでに存在します。") + Sjis("上書きしますか？ [Y/N] ");
  }
  TempDir dir_;
  fs::path target_;
};

TEST_F(ConfirmOverwriteDeathTest, GoesOnOnlyForYOrLowerY) {
  const std::pair<std::string, int> cases[] = {
      {"Y\r\n", 0},   {"y\r\n", 0},  {"Y", 0},     {"y\n", 0},
      {"Yes\r\n", 1}, {"N\r\n", 1},  {"\r\n", 1},  {"", 1},
      {" Y\r\n", 1},  {"Y \r\n", 1}, {"n\r\n", 1}, {Sjis("Ｙ") + "\r\n", 1},
  };
  const fs::path answers = dir_.path() / "answers.txt";
  const fs::path err = dir_.path() / "err.txt";
  for (const auto& [answer, code] : cases) {
    WriteBytes(answers, answer);
    EXPECT_EXIT(
        {
          StartAskingChild(answers, err);
          ConfirmOverwrite(target_.string());
          StopProcess(0);
        },
        ::testing::ExitedWithCode(code), "")
        << Show(answer);
    EXPECT_EQ(Utf8(ReadBytes(err)), Utf8(Question())) << Show(answer);
  }
  EXPECT_EQ(ReadBytes(target_), "existing") << "the step never touches the file";
}

TEST_F(ConfirmOverwriteDeathTest, AnswersTypedAheadAnswerOneQuestionEach) {
  const fs::path answers = dir_.path() / "answers.txt";
  const fs::path err = dir_.path() / "err.txt";
  const std::pair<std::string, int> cases[] = {
      {"Y\r\nY\r\n", 0},
      {"Y\r\nN\r\n", 1},
      {"Y\r\n", 1},  // the second question meets the end of the input
  };
  for (const auto& [typed, code] : cases) {
    WriteBytes(answers, typed);
    EXPECT_EXIT(
        {
          StartAskingChild(answers, err);
          ConfirmOverwrite(target_.string());
          ConfirmOverwrite(target_.string());
          // At its end standard input gives the empty line, again and again.
          ShortText line("stale");
          ReadTextLine(gStandardInput, line);
          if (!line.empty() || !AtEndOfText(gStandardInput)) _exit(kChildSetupFailed + 1);
          ReadTextLine(gStandardInput, line);
          if (!line.empty() || TakeIoStatus() != 0) _exit(kChildSetupFailed + 2);
          StopProcess(0);
        },
        ::testing::ExitedWithCode(code), "")
        << Show(typed);
    EXPECT_EQ(Utf8(ReadBytes(err)), Utf8(Question() + Question())) << Show(typed);
  }
}

TEST_F(ConfirmOverwriteDeathTest, AnnouncesANewFileWithoutAsking) {
  const fs::path answers = dir_.path() / "answers.txt";
  const fs::path err = dir_.path() / "err.txt";
  const fs::path fresh = dir_.path() / Sjis("新規.DAT");
  WriteBytes(answers, "N\r\n");
  EXPECT_EXIT(
      {
        StartAskingChild(answers, err);
        ConfirmOverwrite(NameBytes(fresh));
        // The answer was not read: it is still there.
        ShortText line;
        ReadTextLine(gStandardInput, line);
        StopProcess(line.view() == "N" ? 0 : kChildSetupFailed + 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Utf8(ReadBytes(err)),
            Utf8(NameBytes(fresh) + Sjis(" を新規に作成しました。") + "\r\n"));
  EXPECT_FALSE(fs::exists(fresh)) << "the caller creates the file, not the step";
}

}  // namespace
