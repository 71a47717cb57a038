// POSIX implementation of RunOnTerminal(): forkpty with a raw terminal, one poll()
// loop that reads what the child shows and types the answers when asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "support/sjis.h"
#include "support/terminal_run.h"

// Starts a program on a pseudo-terminal of its own and plays the person in front of it, typing
// each answer once its prompt has appeared. The environment, argument list and terminal settings
// are built in the parent, and the forked child only applies them before execve. The parent then
// loops on the master side until the terminal closes or the deadline passes, and reaps the child
// last. The collected output drives the typing and is also quoted in every failure message.
extern char** environ;

namespace {

// Counts without overlap, so "aa" occurs twice in "aaaa". The needle must not be empty, because
// the search advances by its length.
std::size_t Occurrences(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace

TerminalResult RunOnTerminal(const TerminalChild& child, CallSite where) {
  TerminalResult result;
  const auto fail = [&](const std::string& what) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "RunOnTerminal(" << child.exe << "): " << what
        << "; shown so far: " << Show(result.shown);
  };
  // Everything the child needs is made before the fork.
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    // Dropping every LC_ variable also removes LC_ALL, which would override the LC_CTYPE added
    // below. The '=' in "LANG=" lets LANGUAGE through.
    if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG=", 5) != 0) {
      env_strings.emplace_back(*e);
    }
  }
  env_strings.push_back("LC_CTYPE=" + child.locale);
  env_strings.push_back("LANG=" + child.locale);
  const char* own_messages = std::getenv("LC_MESSAGES");
  if (!child.messages.empty()) {
    env_strings.push_back("LC_MESSAGES=" + child.messages);
  } else if (own_messages != nullptr) {
    env_strings.push_back(std::string("LC_MESSAGES=") + own_messages);
  }
  std::vector<char*> env;
  // These pointers refer into env_strings, so nothing may be added to it from here on; argv
  // depends on arg_strings in the same way.
  for (std::string& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  std::vector<std::string> arg_strings{child.exe};
  arg_strings.insert(arg_strings.end(), child.args.begin(), child.args.end());
  std::vector<char*> argv;
  for (std::string& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string cwd = child.cwd.string();

  // A terminal as a person uses it, without echo and without any change to the bytes
  // written: lines are typed whole, Enter gives LF, Ctrl-C is the break.
  struct termios raw {};
  raw.c_iflag = ICRNL;
  // With no output processing "\n" is not turned into "\r\n", and as ECHO is left out below, typed
  // answers never appear in the output where prompts are counted.
  raw.c_oflag = 0;
  raw.c_cflag = CS8 | CREAD;
  raw.c_lflag = ICANON | ISIG;
  raw.c_cc[VINTR] = 0x03;
  raw.c_cc[VEOF] = 0x04;
  raw.c_cc[VERASE] = 0x7F;
  raw.c_cc[VKILL] = 0x15;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  cfsetispeed(&raw, B38400);
  cfsetospeed(&raw, B38400);
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &raw, &size);
  if (pid < 0) {
    fail(std::string("forkpty: ") + std::strerror(errno));
    return result;
  }
  if (pid == 0) {
    // Changing directory first makes relative stdin, stdout and executable paths resolve against
    // cwd. Each failed step has its own exit code: 126 directory, 125 size limit, 124 stdout, 123
    // stdin, 127 execve.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    if (child.file_size_limit >= 0) {
      // An ignored signal stays ignored across execve, so the program itself sees the failing
      // write.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(child.file_size_limit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (!child.stdout_path.empty()) {
      const int out = open(child.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, 1) < 0) _exit(124);
      close(out);
    }
    if (!child.stdin_path.empty()) {
      const int in = open(child.stdin_path.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(123);
      close(in);
    }
    execve(child.exe.c_str(), argv.data(), env.data());
    _exit(127);
  }

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(child.timeout_ms);
  std::size_t typed = 0;
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd fd{master, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // After a poll timeout the deadline check at the top of the loop ends the run.
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    // At the child's end the master reports EIO (Linux) or end of file.
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    result.shown.append(buffer, static_cast<std::size_t>(n));
    // Searching the whole output finds a prompt split between two reads. With one answer typed, a
    // second occurrence (2 > 1) releases the next. Answers are written unchanged, so each must
    // carry its own Enter.
    while (typed < child.answers.size() && Occurrences(result.shown, child.prompt) > typed) {
      const std::string& answer = child.answers[typed++];
      if (write(master, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) {
        fail("the answer could not be typed");
      }
    }
  }
  if (timed_out) {
    kill(pid, SIGKILL);
    fail("timed out and was killed");
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Closed only after the child is reaped, since closing the master earlier would hang up its
  // terminal.
  close(master);
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else {
    // A timeout kill gives 128 + 9 = 137 and has already been reported, so it is not reported
    // again.
    result.exit_code = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (!timed_out) fail("killed by a signal");
  }
  return result;
}
