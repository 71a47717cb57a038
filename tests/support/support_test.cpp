// Self-test of the test-support library: the helpers every other test relies
// on must themselves be right.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Runs each pair in both directions. 表 and ソ have the trail byte 0x5C, the same value as an ASCII
// backslash, so code that looks at single bytes would take half of the character for a separator
// or an escape.
TEST(SjisTest, ConvertsKnownCharacters) {
  const struct {
    const char* utf8;
    std::string cp932;
  } cases[] = {
      {"表", "\x95\x5C"},
      {"東京", "\x93\x8C\x8B\x9E"},
      {"ソ", "\x83\x5C"},
      {"α", "\x83\xBF"},
      {"～", "\x81\x60"},  // U+FF5E FULLWIDTH TILDE
      {"ｱ", "\xB1"},       // half-width katakana is one byte
      {"A-z 0~9\\\r\n", "A-z 0~9\\\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sjis(c.utf8), c.cp932) << "for " << c.utf8;
    EXPECT_EQ(Utf8(c.cp932), c.utf8);
  }
}

// EXPECT_NONFATAL_FAILURE wants exactly one failure containing the given text. In the first check
// the inner EXPECT_EQ must therefore pass, which proves the '?' replacement; a wrong result would
// add a second failure.
TEST(SjisTest, RejectsCharactersWithoutRoundTrip) {
  // U+20AC is absent from CP932; U+00A5 and U+2212 have only one-way host mappings.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Sjis("a€b"), "a?b"), "U+20AC");
  EXPECT_NONFATAL_FAILURE(Sjis("¥"), "U+00A5");
  EXPECT_NONFATAL_FAILURE(Sjis("−"), "U+2212");
  EXPECT_NONFATAL_FAILURE(Sjis("x\xFFy"), "malformed UTF-8 byte \\xFF");
}

TEST(SjisTest, Utf8EscapesUndecodableBytes) {
  // The literal is split because "B" is a hex digit and would be read as part of the escape before
  // it. The final 0x95 is a lead byte with no trail byte, so it is expected as an escape.
  EXPECT_EQ(Utf8("A\xFF"
                 "B\x80\x93\x8C\x95"),
            "A\\xFFB\\x80東\\x95");
}

TEST(ShowTest, EscapesControlsAndInvalidUtf8) {
  EXPECT_EQ(Show("a\r\n\t\\ 表\x01\x7F\x95\x5C"), "a\\r\\n\\t\\\\ 表\\x01\\x7F\\x95\\\\");
  // C0 AF is an overlong form, ED A0 80 encodes the surrogate U+D800, and C2 85 is well-formed but
  // a C1 control. All three end up as escaped bytes, by two different branches of Show().
  EXPECT_EQ(Show("\xC0\xAF\xED\xA0\x80\xC2\x85"), "\\xC0\\xAF\\xED\\xA0\\x80\\xC2\\x85");
}

TEST(FilesTest, TempDirSnapshotAndRemoval) {
  // Declared outside the block, so that the path can still be checked after the destructor has
  // run.
  fs::path kept;
  {
    TempDir dir;
    kept = dir.path();
    ASSERT_TRUE(fs::is_directory(kept));
    // The explicit length is needed because the data starts with a null byte. The CR and LF would
    // show up any text-mode translation.
    const std::string binary("\0\r\n\x95\x5C\xFF", 6);
    WriteBytes(dir.path() / "a.txt", binary);
    WriteBytes(dir.path() / "sub" / "deep" / "b", "x");
    // Has no entry in the expected map, since Snapshot() lists files only.
    fs::create_directory(dir.path() / "empty");
    EXPECT_EQ(ReadBytes(dir.path() / "a.txt"), binary);

    const std::map<std::string, std::string> expected{{"a.txt", binary}, {"sub/deep/b", "x"}};
    EXPECT_EQ(Snapshot(dir.path()), expected);
    EXPECT_TRUE(SameFiles(expected, Snapshot(dir.path())));

    // Read-only contents must not prevent cleanup.
    fs::permissions(dir.path() / "a.txt", fs::perms::owner_read, fs::perm_options::replace);
    // On POSIX, deleting an entry needs write permission on its directory, so an ordinary user
    // could not remove "deep" from "sub" unless the destructor restored it first.
    fs::permissions(dir.path() / "sub", fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(FilesTest, NameBytesGiveBackTheBytesAPathWasMadeOf) {
  // What the tools get for a path built from Shift-JIS bytes is those bytes (on
  // Windows, path::string() gives UTF-8 instead).
  for (const std::string& name : {std::string("a/b.txt"), Sjis("経路/表.TXT"), Sjis("ソ")}) {
    EXPECT_EQ(Show(NameBytes(fs::path(name))), Show(name));
  }
  TempDir dir;
  WriteBytes(dir.path() / Sjis("表.TXT"), "x");
  // The name holds a 0x5C byte. It must come back as one file name and not be split there into a
  // directory and a file.
  EXPECT_EQ(Snapshot(dir.path()), (std::map<std::string, std::string>{{Sjis("表.TXT"), "x"}}));
}

TEST(FilesTest, SameFilesDescribesEveryDifference) {
  // The contents of "changed" agree on ten digits and 0x95, so the first difference is at offset
  // 11 of 17 bytes. That is within 16 bytes of the start, and the message shows both contents
  // whole.
  const std::map<std::string, std::string> expected{
      {"same", "1"}, {"gone", ""}, {"changed", "0123456789\x95\x5C tail"}};
  const std::map<std::string, std::string> actual{
      {"same", "1"}, {"new", "n"}, {"changed", "0123456789\x95\x5D tail"}};
  const ::testing::AssertionResult r = SameFiles(expected, actual);
  ASSERT_FALSE(r);
  const std::string message = r.message();
  EXPECT_NE(message.find("missing files:\n  gone"), std::string::npos) << message;
  EXPECT_NE(message.find("unexpected files:\n  new"), std::string::npos) << message;
  EXPECT_NE(
      message.find("changed: expected 17 bytes, actual 17 bytes, first difference at offset 11"),
      std::string::npos)
      << message;
  EXPECT_NE(message.find("\\x95\\\\ tail"), std::string::npos) << message;
  EXPECT_NE(message.find("\\x95] tail"), std::string::npos) << message;
  // Searches the whole message, so the fixed wording in SameFiles() must not contain the word
  // "same" either.
  EXPECT_EQ(message.find("same"), std::string::npos) << message;
  EXPECT_NONFATAL_FAILURE(ReadBytes("/nonexistent-test-support-dir/file"), "cannot open file");
}

#ifndef _WIN32

ChildRun Shell(const std::string& script, std::vector<std::string> extra_args = {}) {
  ChildRun request;
  request.exe = "/bin/sh";
  // The shell takes the argument after the script as $0, so the extra arguments start at $1 and
  // "$@" expands to just them.
  request.args = {"-c", script, "sh"};
  request.args.insert(request.args.end(), extra_args.begin(), extra_args.end());
  return request;
}

// The input is far larger than a pipe holds. If Run() wrote all of it before reading, cat would
// block on its full stdout and both sides would wait for each other.
TEST(RunTest, PassesLargeStdinThroughWhileReadingBothStreams) {
  std::string input;
  // Multiples of 7 taken modulo 256 run through all 256 byte values before repeating, so nulls, CR
  // and LF are covered.
  for (int i = 0; input.size() < 3 * 1024 * 1024; ++i) input += static_cast<char>(i * 7 % 256);
  ChildRun request = Shell("cat; echo done >&2; exit 3");
  request.input = input;
  const RunResult r = ::Run(request);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "done\n");
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
  EXPECT_TRUE(r.out == input) << "stdout has " << r.out.size() << " bytes";
}

// The shell exits without reading, which leaves most of the 4 MiB with no reader. Run() has to
// accept the broken pipe without adding a failure, or this test fails.
TEST(RunTest, ChildThatIgnoresLargeStdinDoesNotHang) {
  ChildRun request = Shell("echo quit");
  request.input.assign(4 * 1024 * 1024, 'x');
  const RunResult r = ::Run(request);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "quit\n");
}

TEST(RunTest, ArgumentsCwdEnvironmentAndExitCode) {
  TempDir dir;
  // Set in this process, so the child sees it only if Run() passes the environment on.
  ASSERT_EQ(::setenv("TEST_SUPPORT_PROBE", "v\x95\x5C", 1), 0);
  ChildRun request =
      Shell("printf '%s|' \"$@\"; printf '%s' \"$TEST_SUPPORT_PROBE\"; pwd -P >&2; exit 7",
            {"a b", "", "\x95\x5C", " "});
  request.cwd = dir.path();
  const RunResult r = ::Run(request);
  ::unsetenv("TEST_SUPPORT_PROBE");
  EXPECT_EQ(r.exit_code, 7);
  // printf repeats its format for each argument. The four arguments give "a b|", "|", the two
  // bytes with "|", and " |", which makes the empty one visible; the variable's value follows.
  EXPECT_EQ(r.out, "a b||\x95\x5C| |v\x95\x5C");
  // pwd -P prints the path with links resolved, which matches because TempDir stores a canonical
  // path.
  EXPECT_EQ(r.err, dir.path().string() + "\n");
}

TEST(RunTest, StdoutToFile) {
  TempDir dir;
  ChildRun request = Shell("printf 'one\\ntwo'; echo e >&2");
  request.cwd = dir.path();
  // A relative path is taken from the child's working directory, as the read from dir below shows.
  request.stdout_path = "out.txt";
  const RunResult r = ::Run(request);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "e\n");
  EXPECT_EQ(ReadBytes(dir.path() / "out.txt"), "one\ntwo");

  ChildRun full = Shell("head -c 100 /dev/zero");
  // On Linux each write to this device fails as if the disk were full, so head reports an error
  // and exits with a nonzero code.
  full.stdout_path = "/dev/full";
  const RunResult f = ::Run(full);
  EXPECT_NE(f.exit_code, 0);
  EXPECT_NE(f.err, "");
}

TEST(RunTest, FileSizeLimitMakesWritesFail) {
  TempDir dir;
  ChildRun request = Shell("head -c 5000 /dev/zero > f");
  request.cwd = dir.path();
  request.file_size_limit = 1000;
  const RunResult r = ::Run(request);
  // head sees EFBIG and exits 1; it is not killed by SIGXFSZ (shell status 153).
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << Show(r.err);
  // The write is cut at the limit and only what goes beyond it fails, so exactly 1000 bytes stay
  // in the file.
  EXPECT_EQ(fs::file_size(dir.path() / "f"), 1000u);
}

TEST(RunTest, InterruptsOnPromptEvenIfTheTestIgnoresSigint) {
  // The child must get SIGINT at its default disposition and unblocked even
  // when this process ignores and blocks it: a shell that inherited SIGINT
  // ignored could not trap it and would just see end of input.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // The old disposition is saved here and the old mask below; both are put back right after Run()
  // so that later tests start from the usual state.
  ASSERT_EQ(::sigaction(SIGINT, &ignore, &previous), 0);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &block, &old_mask), 0);

  ChildRun request = Shell(
      "trap 'echo trapped >&2; exit 255' INT; printf 'ok? ' >&2; read line; echo \"got:$line\"");
  request.input = "partial";  // no newline: the read stays blocked until interrupted
  request.interrupt_when_stderr_has = "ok? ";
  const RunResult r = ::Run(request);

  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGINT, &previous, nullptr);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err, "ok? trapped\n");
  // Run() must keep stdin open after sending "partial". An end of input would let read return, and
  // the script would print "got:" here.
  EXPECT_EQ(r.out, "");
}

// The child's stderr never contains the trigger text. A run that ends without the requested
// interrupt must not pass silently, even though the child itself exits normally.
TEST(RunTest, InterruptNeverTriggeredIsAFailure) {
  ChildRun request = Shell("echo no prompt >&2");
  request.interrupt_when_stderr_has = "ok? ";
  EXPECT_NONFATAL_FAILURE(::Run(request), "never interrupted");
}

TEST(RunTest, StdinClosedVersusEmptyPipe) {
  const std::string probe = "[ -e /proc/$$/fd/0 ] && echo open || echo closed";
  ChildRun request = Shell(probe);
  request.stdin_closed = true;
  // With stdin closed there is nowhere to send this, and Run() must drop it without a failure.
  request.input = "ignored";
  EXPECT_EQ(::Run(request).out, "closed\n");
  EXPECT_EQ(::Run(Shell(probe)).out, "open\n");
}

TEST(RunTest, ChildGetsOnlyStandardDescriptorsAndDefaultSigpipe) {
  const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  // A lower number would be one of the standard descriptors, and the listing below would prove
  // nothing.
  ASSERT_GE(leaked, 3);
  // `yes` must die of SIGPIPE silently; had it inherited SIGPIPE ignored it
  // would report a write error on stderr.
  const RunResult r = ::Run(Shell("ls /proc/$$/fd; yes | head -c 2"));
  ::close(leaked);
  // $$ is the shell, so ls lists the shell's descriptors and not its own. The "y" and its line end
  // are the two bytes head lets through.
  EXPECT_EQ(r.out, "0\n1\n2\ny\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(RunTest, StartFailureAndDeathBySignalAreFailures) {
  ChildRun missing;
  missing.exe = "/nonexistent/tool";
  // The macro runs its statement in a scope of its own, so the result is declared outside it to be
  // checked afterwards.
  RunResult r;
  EXPECT_NONFATAL_FAILURE(r = ::Run(missing), "No such file or directory");
  EXPECT_EQ(r.exit_code, 127);
  EXPECT_NONFATAL_FAILURE(r = ::Run(Shell("kill -TERM $$")), "killed by signal 15");
  // Death by a signal is reported as shells do it, as 128 plus the signal number: 143 for SIGTERM.
  EXPECT_EQ(r.exit_code, 128 + SIGTERM);
}

TEST(RunTest, TimeoutKillsTheWholeProcessGroup) {
  // The background sleep keeps stdout open; only killing the group ends the run.
  ChildRun request = Shell("sleep 30 & sleep 30");
  request.timeout_ms = 300;
  const auto start = std::chrono::steady_clock::now();
  RunResult r;
  EXPECT_NONFATAL_FAILURE(r = ::Run(request), "timed out after 300 ms");
  // Leaves 1200 ms of slack over the timeout yet stays far below the 30 seconds a surviving sleep
  // would hold the run open.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(r.exit_code, 128 + SIGKILL);
}

#endif  // _WIN32

#ifdef _WIN32

// The Windows Run() against run_probe_win32.cpp, a child built like the tools.
ChildRun Probe(const std::string& mode, std::vector<std::string> extra_args = {}) {
  ChildRun request;
  // Has to be an absolute path, because Run() refuses a relative one on Windows.
  request.exe = RUN_PROBE_EXE;
  request.args = {mode};
  request.args.insert(request.args.end(), extra_args.begin(), extra_args.end());
  return request;
}

// The probe collects its whole input before it writes anything, so Run() must close the pipe after
// the last byte or the child never gets past reading.
TEST(RunTest, PassesLargeStdinThroughWhileReadingBothStreams) {
  std::string input;
  for (int i = 0; input.size() < 3 * 1024 * 1024; ++i) input += static_cast<char>(i * 7 % 256);
  ChildRun request = Probe("cat");
  request.input = input;
  const RunResult r = ::Run(request);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "done\n");
  EXPECT_TRUE(r.out == input) << "stdout has " << r.out.size() << " bytes";
}

TEST(RunTest, ChildThatIgnoresLargeStdinDoesNotHang) {
  ChildRun request = Probe("quit");
  request.input.assign(4 * 1024 * 1024, 'x');
  const RunResult r = ::Run(request);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "quit\n");
}

// Windows hands a child one command line, which its runtime splits again. Backslashes there are
// literal except in front of a quote, so a trailing backslash in an argument that needs quoting
// must be doubled, or it would escape the closing quote.
TEST(RunTest, ArgumentsArriveByteExactInTheWorkingDirectory) {
  // Blanks, quotes and backslashes in every position, and Shift-JIS characters whose
  // trail byte is 0x5C next to them: the child's C runtime must give back each one.
  const std::vector<std::string> args = {"a b",
                                         "",
                                         " ",
                                         "\t",
                                         "\"",
                                         "a\"b",
                                         "\\",
                                         "tail\\",
                                         "\\\"",
                                         "a b\\",
                                         "\\\\\"x",
                                         "\x95\x5C",
                                         Sjis("表") + "\"",
                                         "x " + Sjis("表"),
                                         Sjis("ソ") + "\\",
                                         "\"" + Sjis("表") + " ",
                                         Sjis("経路 表.TXT"),
                                         std::string(300, 'L')};
  TempDir dir;
  ChildRun request = Probe("args", args);
  request.cwd = dir.path();
  const RunResult r = ::Run(request);
  std::string expected;
  // The probe writes '|' after each argument, so an empty one still leaves a mark: "a b", "" and "
  // " give "a b|| |".
  for (const std::string& arg : args) expected += arg + "|";
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(Show(r.out), Show(expected));
  EXPECT_EQ(r.err, dir.path().string() + "\n");
}

TEST(RunTest, StdoutToFileOrTheNullDevice) {
  TempDir dir;
  ChildRun request = Probe("quit");
  request.cwd = dir.path();
  request.stdout_path = "out.txt";
  RunResult r = ::Run(request);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadBytes(dir.path() / "out.txt"), "quit\n");

  request.stdout_path = "/dev/null";
  r = ::Run(request);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  // The one file is out.txt from the first run; the null device must not leave a file of its own.
  EXPECT_EQ(Snapshot(dir.path()).size(), 1u);

  request.stdout_path = "/dev/full";
  // Windows has no counterpart to this device, so the request fails with the same code as a child
  // that cannot be started.
  EXPECT_NONFATAL_FAILURE(r = ::Run(request), "no full device");
  EXPECT_EQ(r.exit_code, 127);
}

TEST(RunTest, StdinClosedVersusEmptyPipe) {
  ChildRun request = Probe("stdin");
  request.stdin_closed = true;
  request.input = "ignored";
  EXPECT_EQ(::Run(request).out, "closed\n");
  // The probe tries to read one byte. An empty pipe gives an error other than
  // ERROR_INVALID_HANDLE, which the probe counts as open.
  EXPECT_EQ(::Run(Probe("stdin")).out, "open\n");
}

// The probe's handler sets a flag and cancels the blocked read; its main function then writes
// "trapped" and exits with 255. Output on stdout would mean that the read had reached the end of
// its input instead.
TEST(RunTest, InterruptsAtThePrompt) {
  ChildRun request = Probe("prompt");
  request.input = "partial";  // the read stays blocked until interrupted
  request.interrupt_when_stderr_has = "ok? ";
  const RunResult r = ::Run(request);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err, "ok? trapped\n");
  EXPECT_EQ(r.out, "");
}

TEST(RunTest, InterruptNeverTriggeredIsAFailure) {
  // This mode writes nothing to stderr, so the trigger cannot appear.
  ChildRun request = Probe("quit");
  request.interrupt_when_stderr_has = "ok? ";
  EXPECT_NONFATAL_FAILURE(::Run(request), "never interrupted");
}

TEST(RunTest, UnavailableRequestsAndStartFailuresAreFailures) {
  RunResult r;
  ChildRun limited = Probe("quit");
  limited.file_size_limit = 1000;
  EXPECT_NONFATAL_FAILURE(r = ::Run(limited), "not available on Windows");
  EXPECT_EQ(r.exit_code, 127);
  ChildRun missing;
  // Being absolute, this path passes the check that the relative one below fails, and gets as far
  // as CreateProcess.
  missing.exe = "C:\\nonexistent\\tool.exe";
  EXPECT_NONFATAL_FAILURE(r = ::Run(missing), "CreateProcess failed");
  EXPECT_EQ(r.exit_code, 127);
  ChildRun relative;
  relative.exe = "tool.exe";
  EXPECT_NONFATAL_FAILURE(r = ::Run(relative), "absolute path");
}

TEST(RunTest, TimeoutKillsTheChild) {
  ChildRun request = Probe("sleep");
  request.timeout_ms = 300;
  const auto start = std::chrono::steady_clock::now();
  RunResult r;
  EXPECT_NONFATAL_FAILURE(r = ::Run(request), "timed out after 300 ms");
  // The bound is far below the 30 seconds the probe would sleep if it were not killed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
  // The Windows C runtime does not define SIGKILL, so its usual number is written out to give the
  // same 137 as on POSIX.
  EXPECT_EQ(r.exit_code, 128 + 9);
}

#endif  // _WIN32

}  // namespace
