// Runs a real executable as a child process with byte-exact arguments and
// standard streams, for end-to-end tests of the command-line tools.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/call_site.h"

struct ChildRun {
  // Absolute path of the executable.
  std::string exe;
  // argv[1..], passed byte-exact: empty strings, blanks and high bytes are
  // fine. An argument containing a NUL byte cannot be passed and fails the test.
  std::vector<std::string> args;
  // Working directory of the child; empty means the test's own.
  std::filesystem::path cwd;
  // Bytes written to the child's stdin pipe, after which the pipe is closed.
  // Written concurrently with reading the child's output, so any size works.
  std::string input;
  // The child starts with file descriptor 0 closed; `input` is ignored.
  bool stdin_closed = false;
  // When not empty, the child's stdout is this file opened
  // O_WRONLY|O_CREAT|O_TRUNC (e.g. "/dev/full"); a relative path is taken
  // relative to `cwd`. RunResult::out is then empty.
  std::string stdout_path;
  // The child's stderr is the very handle of its stdout (a file of stdout_path, or
  // the stdout pipe): what both channels wrote, in the order it arrived, is in one
  // place, and RunResult::err is empty.
  bool stderr_to_stdout = false;
  // When >= 0, the child's RLIMIT_FSIZE in bytes. The child then also starts
  // with SIGXFSZ ignored, so exceeding the limit makes its write() fail with
  // EFBIG (like a full disk) instead of killing it.
  long long file_size_limit = -1;
  // When not empty, stdin stays open after `input` has been written; as soon
  // as the child's stderr contains these bytes the child receives SIGINT and
  // then its stdin is closed. If the child ends without ever writing them,
  // the test fails.
  std::string interrupt_when_stderr_has;
  // When not empty (POSIX only), `input` is held back until the child's stderr
  // contains these bytes; then `meanwhile` runs (another program acting while the
  // child waits for its answer) and `input` is written. If the child ends without
  // ever writing them, the test fails.
  std::string input_when_stderr_has;
  std::function<void()> meanwhile;
  // The child (and anything it started) is killed with SIGKILL after this
  // many milliseconds; that fails the test. Generous on purpose: it catches a hang,
  // not a slow run (megabytes through a pipe under Wine on a loaded machine).
  int timeout_ms = 60000;
};

struct RunResult {
  std::string out;  // every byte the child wrote to stdout (empty with stdout_path)
  std::string err;  // every byte the child wrote to stderr
  // Exit status 0..255, or 128+signal when the child was killed by a signal
  // (which fails the test). 127 with a test failure when it could not be
  // started at all.
  int exit_code = -1;
};

// Runs `request` to completion. The child inherits the environment, starts
// in its own process group with every signal at its default disposition
// (except SIGXFSZ, see file_size_limit) and an empty signal mask, and has no
// file descriptors of this process other than 0, 1 and 2. Every failure is
// reported at the caller's line, with the command and its stderr.
//
// Inside a TEST body call it as `::Run(...)`: there the inherited member
// testing::Test::Run() hides this function.
RunResult Run(const ChildRun& request, CallSite where = CallSite::Current());
