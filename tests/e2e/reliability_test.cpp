// The tools as real executables where a run meets the outside world: an output it
// cannot write (no old output is emptied), files another program holds (error 32),
// standard handles the caller closed, a keyboard break while the last of standard
// output is delivered, and a pipe whose reader went away.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/expect.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#endif

namespace {

using namespace expect;
namespace fs = std::filesystem;

const std::string kListing = "TEVO_USD.RT";
const std::string kData = "TEVO_URT.DAT";
const std::string kTable = "TEVO_USD.DAT";

void ExpectRun(const RunResult& got, const TempDir& dir, const std::string& err, int code,
               const Files& files, const std::string& out) {
  EXPECT_EQ(Show(got.err), Show(err));
  EXPECT_EQ(Show(got.out), Show(out));
  EXPECT_EQ(got.exit_code, code);
  EXPECT_TRUE(SameFiles(files, Snapshot(dir.path())));
}

// A table of `records` records behind its header (`records` station aliases).
std::string TableOf(int records, std::string* listing) {
  std::string table = Header(records);
  *listing = Listed("", "", 0, records);
  for (int i = 1; i <= records; ++i) {
    std::string name = "N";
    std::string code = "C";
    name += std::to_string(i);
    code += std::to_string(i);
    table += Record(1, i, name, code);
    *listing += Listed(code, name, 1, i);
  }
  return table;
}

// ---- No old output emptied by a run that cannot write ------------------------------

// The second output cannot be written (the read-only attribute): the run stops with 5
// when it opens it, before either old output is emptied, so both stay as they were.
TEST(Reliability, ReadOnlySecondOutputLeavesBothOldOutputs) {
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", "# A1 NAME 1\r\n5\r\n");
  WriteBytes(dir.path() / kListing, "old listing");
  WriteBytes(dir.path() / kData, "old data");
  fs::permissions(dir.path() / kData,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ExpectRun(Routepak(dir, {"r.txt"}, "Y\r\nY\r\n"), dir,
            RouteBanner() + Asked(kListing) + Asked(kData), 5,
            {{"r.txt", "# A1 NAME 1\r\n5\r\n"}, {kListing, "old listing"}, {kData, "old data"}},
            Report("005 at 0002:0007"));
}

// ---- Files another program holds ------------------------------------------------------

// A held output stops the run with 32 before anything is asked, created or emptied,
// whichever output it is: every output is tested before the first question.
TEST(Reliability, HeldOutputsStopTheRunWith32) {
  const std::string source = "# A1 NAME 1\r\n5\r\n";
  for (const std::string& held_name : {kListing, kData}) {
    SCOPED_TRACE(held_name);
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", source);
    WriteBytes(dir.path() / kListing, "old listing");
    WriteBytes(dir.path() / kData, "old data");
    RunResult got;
    {
      HeldFile held(dir.path() / held_name, true);
      got = Routepak(dir, {"r.txt"}, "Y\r\nY\r\n");
    }
    ExpectRun(got, dir, RouteBanner(), 32,
              {{"r.txt", source}, {kListing, "old listing"}, {kData, "old data"}},
              Report("032 at 0001:0006"));
  }
  // The table aliaspak would write, while a lister holds it shared: it is there to be
  // asked about, and opening it to write meets the hold.
  TempDir dir;
  WriteBytes(dir.path() / "a.txt", "1 A 1 1\r\n");
  WriteBytes(dir.path() / kTable, Header(0));
  RunResult got;
  {
    HeldFile listed(dir.path() / kTable, false);
    got = Aliaspak(dir, {"a.txt"}, "Y\r\n");
  }
  ExpectRun(got, dir, PakBanner() + Asked(kTable), 32,
            {{"a.txt", "1 A 1 1\r\n"}, {kTable, Header(0)}}, Report("032 at 0003:0006"));
}

// A run that stops before it empties its outputs changed nothing, so it leaves no file
// it created either: the data file held by a lister, the listing missing, routepak
// announces the new listing, asks about the data, creates the listing and meets the
// hold with 32; the listing is removed again. A directory in the way of the data does
// the same with 5.
TEST(Reliability, AStopBeforeEmptyingRemovesTheOutputsItCreated) {
  const std::string source = "# A1 NAME 1\r\n5\r\n";
  {
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", source);
    WriteBytes(dir.path() / kData, "old data");
    RunResult got;
    {
      HeldFile listed(dir.path() / kData, false);
      got = Routepak(dir, {"r.txt"}, "Y\r\n");
    }
    ExpectRun(got, dir, RouteBanner() + Created(kListing) + Asked(kData), 32,
              {{"r.txt", source}, {kData, "old data"}}, Report("032 at 0002:0007"));
  }
  {
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", source);
    fs::create_directory(dir.path() / kData);
    RunResult got = Routepak(dir, {"r.txt"}, "Y\r\n");
    EXPECT_EQ(got.exit_code, 5);
    EXPECT_FALSE(fs::exists(dir.path() / kListing));
  }
}

// A table being written (held exclusively) is not listed: error 32 at the existence
// test, no "not found". One another lister holds shared lists as usual. A source held
// exclusively is no missing source either. (Each run's files are looked at once the
// test has let go of them: on Windows nobody may read a file held exclusively.)
TEST(Reliability, HeldInputsAreRefusedWith32) {
  TempDir dir;
  std::string listing;
  const std::string table = TableOf(2, &listing);
  WriteBytes(dir.path() / "T.DAT", table);
  RunResult got;
  {
    HeldFile writing(dir.path() / "T.DAT", true);
    got = Aliaslst(dir, {"T.DAT"});
  }
  ExpectRun(got, dir, LstBanner(), 32, {{"T.DAT", table}}, Report("032 at 0001:0007"));
  {
    HeldFile listed(dir.path() / "T.DAT", false);
    got = Aliaslst(dir, {"T.DAT"});
  }
  ExpectRun(got, dir, LstBanner(), 0, {{"T.DAT", table}}, listing);
  WriteBytes(dir.path() / "r.txt", "5\r\n");
  {
    HeldFile held_source(dir.path() / "r.txt", true);
    got = Routepak(dir, {"r.txt"});
  }
  ExpectRun(got, dir, RouteBanner(), 32, {{"T.DAT", table}, {"r.txt", "5\r\n"}},
            Report("032 at 0001:0007"));
}

#ifndef _WIN32
// ---- Runs with standard handles the test runner does not offer ------------------------

// How the child's standard output is connected.
enum class Out {
  kClosed,        // descriptor 1 closed
  kPipe,          // a pipe the test reads to its end
  kUnreadPipe,    // a one-page pipe the test reads only after the break
  kReaderClosed,  // a pipe whose read end is closed before the child starts
};

struct RawResult {
  std::string out;
  std::string err;
  int status = 0;
};

// The state letter of process `pid` (R, S, Z, ...), or '?' when it cannot be read.
char ProcessState(pid_t pid) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
  std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

// Starts `exe` in `dir` with `args`, standard input from a file holding `input`,
// standard error into a file (or closed), and standard output as `out` says. For kUnreadPipe, once
// the pipe holds `fill` bytes and the child sleeps (it can only be waiting in the write of what
// follows them), the child gets SIGINT; then the pipe is read to its end.
RawResult RunRaw(const char* exe, const TempDir& dir, std::vector<std::string> args, Out out,
                 const std::string& input = "", bool stderr_closed = false, int fill = 0) {
  RawResult result;
  const fs::path err_path = dir.path() / ".." / (dir.path().filename().string() + ".err");
  const fs::path in_path = dir.path() / ".." / (dir.path().filename().string() + ".in");
  WriteBytes(in_path, input);
  int pipe_ends[2] = {-1, -1};
  if (out != Out::kClosed && pipe(pipe_ends) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  if (out == Out::kUnreadPipe) {
    if (fcntl(pipe_ends[1], F_SETPIPE_SZ, 4096) != 4096 &&
        fcntl(pipe_ends[1], F_GETPIPE_SZ) != 4096) {
      ADD_FAILURE() << "cannot make a pipe of 4096 bytes";
    }
  }
  std::vector<std::string> argv_strings{exe};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    int in = open(in_path.c_str(), O_RDONLY);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0) _exit(126);
    dup2(in, 0);
    if (out == Out::kClosed) {
      close(1);
    } else {
      dup2(pipe_ends[1], 1);
    }
    if (stderr_closed) {
      close(2);
    } else {
      dup2(err, 2);
    }
    for (int fd = 3; fd < 64; ++fd) close(fd);
    execv(exe, argv.data());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return result;
  }
  if (out != Out::kClosed) close(pipe_ends[1]);
  if (out == Out::kReaderClosed) close(pipe_ends[0]);
  if (out == Out::kUnreadPipe) {
    // Wait, without a time limit of our own (the test's timeout catches a hang), until
    // everything before the last delivery is in the pipe and the child is blocked.
    for (;;) {
      int queued = 0;
      ioctl(pipe_ends[0], FIONREAD, &queued);
      char state = ProcessState(pid);
      if (queued >= fill && state == 'S') break;
      if (state == 'Z' || state == '?') break;  // ended early: the checks below fail
      usleep(1000);
    }
    kill(pid, SIGINT);
    // The pipe is read only once the child has ended: a reader would let the blocked
    // write go on before the break is seen.
    for (int waited = 0; ProcessState(pid) != 'Z' && waited < 10000; ++waited) usleep(1000);
  }
  if (out == Out::kUnreadPipe || out == Out::kPipe) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, n);
    close(pipe_ends[0]);
  }
  waitpid(pid, &result.status, 0);
  result.err = stderr_closed ? "" : ReadBytes(err_path);
  fs::remove(err_path);
  fs::remove(in_path);
  return result;
}

int ExitCode(const RawResult& result) {
  return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

// ---- Standard handles stay standard -----------------------------------------------

// With standard output closed, no file the tool opens takes its place: the
// announcements and the report are lost with the handle (error 6), and the outputs
// hold exactly their own bytes.
TEST(Reliability, ClosedStandardOutputStaysClosed) {
  {
    // routepak writes nothing to standard output; its report for a read-only output
    // would be its only line there, and it lands nowhere.
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", "# A1 NAME 1\r\n5\r\n");
    WriteBytes(dir.path() / kData, "old data");
    fs::permissions(dir.path() / kData, fs::perms::owner_read);
    RawResult got = RunRaw(ROUTEPAK_EXE, dir, {"r.txt"}, Out::kClosed, "Y\r\n");
    EXPECT_EQ(ExitCode(got), 5);
    EXPECT_EQ(Show(got.err), Show(RouteBanner() + Created(kListing) + Asked(kData)));
    // The listing it created is removed again: the run changed nothing.
    EXPECT_TRUE(
        SameFiles({{"r.txt", "# A1 NAME 1\r\n5\r\n"}, {kData, "old data"}}, Snapshot(dir.path())));
  }
  {
    // aliaspak's announcements fail with 6 when standard output delivers at the end.
    TempDir dir;
    WriteBytes(dir.path() / "a.txt", "1 A 1 1\r\n");
    RawResult got = RunRaw(ALIASPAK_EXE, dir, {"a.txt"}, Out::kClosed);
    EXPECT_EQ(ExitCode(got), 6);
    EXPECT_EQ(Show(got.err), Show(PakBanner() + Created(kTable)));
    EXPECT_TRUE(SameFiles({{"a.txt", "1 A 1 1\r\n"}, {kTable, Header(1) + Record(1, 1, "A", "1")}},
                          Snapshot(dir.path())));
  }
  {
    // With standard error closed the banner fails at once; the report still reaches
    // standard output and nothing is created.
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", "5\r\n");
    RawResult got = RunRaw(ROUTEPAK_EXE, dir, {"r.txt"}, Out::kPipe, "", true);
    EXPECT_EQ(ExitCode(got), 6);
    EXPECT_EQ(Show(got.out), Show(Report("006 at 0002:0001")));
    EXPECT_TRUE(SameFiles({{"r.txt", "5\r\n"}}, Snapshot(dir.path())));
  }
}

// ---- A break during the last delivery ---------------------------------------------

// 114 listing lines of 36 bytes: 32 whole 128-byte blocks (4096 bytes) go out while
// listing and fill the one-page pipe; the last 8 bytes wait in the end sequence's
// delivery, which the break cuts. That is exit code 255, never 0.
TEST(Reliability, BreakWhileTheLastOutputIsDeliveredIs255) {
  TempDir dir;
  std::string listing;
  const std::string table = TableOf(113, &listing);
  ASSERT_EQ(listing.size(), 4104u);
  WriteBytes(dir.path() / "T.DAT", table);
  RawResult got = RunRaw(ALIASLST_EXE, dir, {"T.DAT"}, Out::kUnreadPipe, "", false, 4096);
  EXPECT_EQ(ExitCode(got), 255);
  EXPECT_EQ(Show(got.err), Show(LstBanner()));
  EXPECT_EQ(Show(got.out), Show(listing.substr(0, 4096)));
}

// A break while a long listing waits for a full pipe in the middle of the run: 255,
// and standard output holds what the pipe took, the listing's start with no gap (the
// rest the tool had produced is not delivered behind it).
TEST(Reliability, BreakWhileAFullPipeWaitsMidRunIs255) {
  TempDir dir;
  std::string listing;
  const std::string table = TableOf(8000, &listing);
  ASSERT_GT(listing.size(), 256u * 1024u);
  WriteBytes(dir.path() / "T.DAT", table);
  RawResult got = RunRaw(ALIASLST_EXE, dir, {"T.DAT"}, Out::kUnreadPipe, "", false, 4096);
  EXPECT_EQ(ExitCode(got), 255);
  EXPECT_EQ(Show(got.err), Show(LstBanner()));
  EXPECT_EQ(Show(got.out), Show(listing.substr(0, 4096)));
}

// ---- A reader that went away ------------------------------------------------------

// Writing into a pipe nobody reads ends the tool by SIGPIPE, as the host's own tools
// end: no report, neither in the dead pipe nor anywhere else.
TEST(Reliability, PipeWithoutReaderEndsBySigpipe) {
  TempDir dir;
  std::string listing;
  WriteBytes(dir.path() / "T.DAT", TableOf(200, &listing));
  RawResult got = RunRaw(ALIASLST_EXE, dir, {"T.DAT"}, Out::kReaderClosed);
  ASSERT_TRUE(WIFSIGNALED(got.status)) << "status " << got.status;
  EXPECT_EQ(WTERMSIG(got.status), SIGPIPE);
  EXPECT_EQ(Show(got.err), Show(LstBanner()));
}
#endif  // !_WIN32

}  // namespace
