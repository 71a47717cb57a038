// Runs a real executable on a pseudo-terminal (POSIX only), for end-to-end tests of
// what a person at a terminal sees: standard input, output and error are all the
// terminal. It takes typed lines as a terminal does (Enter, CR, arrives as LF), does
// not echo them, and leaves the output alone: the bytes read back are exactly the
// bytes the child wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/call_site.h"

struct TerminalChild {
  std::string exe;  // absolute path
  std::vector<std::string> args;
  std::filesystem::path cwd;
  // LC_CTYPE and LANG of the child (no LC_ALL).
  std::string locale;
  // LC_MESSAGES of the child; when empty, the test process's own (when it has one).
  std::string messages;
  // Each time the output holds `prompt` once more, the next answer is typed (so an
  // answer is only there after the question was shown). After the last answer the
  // terminal input is left open and empty.
  std::string prompt;
  std::vector<std::string> answers;
  int timeout_ms = 30000;
  // When >= 0, the child's RLIMIT_FSIZE in bytes, with SIGXFSZ ignored: a write past
  // it fails as on a full disk.
  long long file_size_limit = -1;
  // When not empty, standard output is this file (e.g. "/dev/full") in place of the
  // terminal; the error channel stays the terminal.
  std::string stdout_path;
  // When not empty, standard input is this file in place of the terminal (answers
  // read from a file); the answers above are then typed into nothing.
  std::string stdin_path;
};

struct TerminalResult {
  std::string shown;  // every byte written to the terminal, both channels in order
  int exit_code = -1;
};

// Runs `child` to its end; a start failure, a child still waiting for an answer
// after the timeout, or a child killed by a signal fails the test at the caller.
TerminalResult RunOnTerminal(const TerminalChild& child, CallSite where = CallSite::Current());
