// POSIX implementation of Run(): fork/execve with pipes, one poll() loop that
// feeds stdin while draining stdout and stderr, so neither side can block the
// other whatever the data sizes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/sjis.h"
#include "support/tool_run.h"
#include "support/tool_run_text.h"

extern char** environ;

namespace {

using tool_run_text::CommandLine;
using tool_run_text::ShownErr;

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 64 * 1024;

// Owns one file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Moves `fd` to a number >= 3 (keeping close-on-exec), so that installing the
// child's descriptors 0..2 with dup2 can never clobber another pipe end and
// always clears close-on-exec on the installed copy.
int AboveStdio(int fd) {
  if (fd < 0 || fd >= 3) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

bool MakePipe(Fd& read_end, Fd& write_end) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return false;
  read_end.reset(AboveStdio(p[0]));
  write_end.reset(AboveStdio(p[1]));
  return read_end.valid() && write_end.valid();
}

void SetNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// What the child reports through the close-on-exec status pipe when it cannot
// get as far as a successful execve.
struct ChildFailure {
  int stage;
  int error;
};
enum Stage : int { kStageStdio = 1, kStageChdir, kStageRlimit, kStageExec };

const char* StageName(int stage) {
  switch (stage) {
    case kStageStdio:
      return "setting up standard streams";
    case kStageChdir:
      return "changing to the working directory";
    case kStageRlimit:
      return "setting RLIMIT_FSIZE";
    default:
      return "execve";
  }
}

// Only async-signal-safe calls from here on: the child of fork() must not
// touch locks or the allocator.
[[noreturn]] void ChildFail(int status_fd, int stage) {
  const ChildFailure failure{stage, errno};
  [[maybe_unused]] const ssize_t n = ::write(status_fd, &failure, sizeof failure);
  ::_exit(127);
}

void MarkInheritedFdsCloseOnExec(int max_fd) {
#if defined(CLOSE_RANGE_CLOEXEC)
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  for (int fd = 3; fd < max_fd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Ignores SIGPIPE in this process for the duration of a run, so a child that
// stops reading its stdin makes write() fail with EPIPE instead of killing
// the test. An ignored signal is discarded when generated, so restoring the
// previous disposition afterwards cannot deliver a stale SIGPIPE.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction previous_ {};
};

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60 * 60 * 1000));
}

// Reads what is available on `fd` into `sink`; closes `fd` at end of file or
// on a hard error.
void Drain(Fd& fd, std::string& sink) {
  char buffer[kChunk];
  const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
  if (n > 0) {
    sink.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    fd.reset();
  }
}

}  // namespace

RunResult Run(const ChildRun& request, CallSite where) {
  RunResult result;
  const std::string command = CommandLine(request);
  const auto fail = [&]() { return ::testing::Message() << "Run(" << command << "): "; };
#define TEST_SUPPORT_RUN_FAILURE(msg) \
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << (fail() << msg)

  // Everything the child needs is prepared before fork().
  result.exit_code = 127;
  if (request.exe.empty() || request.exe.front() != '/') {
    TEST_SUPPORT_RUN_FAILURE("the executable must be given as an absolute path");
    return result;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.exe.c_str()));
  for (const std::string& arg : request.args) {
    if (arg.find('\0') != std::string::npos) {
      TEST_SUPPORT_RUN_FAILURE("an argument contains a NUL byte, which cannot be passed");
      return result;
    }
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  const std::string cwd = request.cwd.string();

  Fd in_read, in_write, out_read, out_write, err_read, err_write, status_read, status_write;
  if (!request.stdin_closed && !MakePipe(in_read, in_write)) {
    TEST_SUPPORT_RUN_FAILURE("pipe: " << std::strerror(errno));
    return result;
  }
  if (!request.stdout_path.empty()) {
    std::filesystem::path target = request.stdout_path;
    if (target.is_relative() && !request.cwd.empty()) target = request.cwd / target;
    out_write.reset(
        AboveStdio(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)));
    if (!out_write.valid()) {
      TEST_SUPPORT_RUN_FAILURE("cannot open stdout file \"" << Show(target.string())
                                                            << "\": " << std::strerror(errno));
      return result;
    }
  } else if (!MakePipe(out_read, out_write)) {
    TEST_SUPPORT_RUN_FAILURE("pipe: " << std::strerror(errno));
    return result;
  }
  if (!MakePipe(err_read, err_write) || !MakePipe(status_read, status_write)) {
    TEST_SUPPORT_RUN_FAILURE("pipe: " << std::strerror(errno));
    return result;
  }
  struct rlimit nofile {};
  ::getrlimit(RLIMIT_NOFILE, &nofile);
  const int max_fd = nofile.rlim_cur == RLIM_INFINITY || nofile.rlim_cur > 65536
                         ? 65536
                         : static_cast<int>(nofile.rlim_cur);

  IgnoreSigpipe ignore_sigpipe;
  const pid_t pid = ::fork();
  if (pid < 0) {
    TEST_SUPPORT_RUN_FAILURE("fork: " << std::strerror(errno));
    return result;
  }
  if (pid == 0) {
    // Child: own process group, so a timeout can kill everything it started.
    ::setpgid(0, 0);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    if (request.stdin_closed) {
      ::close(0);
    } else if (::dup2(in_read.get(), 0) < 0) {
      ChildFail(status_write.get(), kStageStdio);
    }
    if (::dup2(out_write.get(), 1) < 0 ||
        ::dup2(request.stderr_to_stdout ? out_write.get() : err_write.get(), 2) < 0) {
      ChildFail(status_write.get(), kStageStdio);
    }
    MarkInheritedFdsCloseOnExec(max_fd);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ChildFail(status_write.get(), kStageChdir);
    if (request.file_size_limit >= 0) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      ::sigaction(SIGXFSZ, &ignore, nullptr);
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(request.file_size_limit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ChildFail(status_write.get(), kStageRlimit);
    }
    ::execve(request.exe.c_str(), argv.data(), environ);
    ChildFail(status_write.get(), kStageExec);
  }

  // Parent: drop the child's ends so end-of-file is seen when it exits.
  in_read.reset();
  out_write.reset();
  err_write.reset();
  status_write.reset();

  ChildFailure failure{};
  ssize_t got;
  do {
    got = ::read(status_read.get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  status_read.reset();
  if (got == static_cast<ssize_t>(sizeof failure)) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    TEST_SUPPORT_RUN_FAILURE("cannot start the child: " << StageName(failure.stage) << " failed: "
                                                        << std::strerror(failure.error));
    return result;
  }

  const bool interrupt_mode = !request.interrupt_when_stderr_has.empty();
  const std::string& needle = request.interrupt_when_stderr_has;
  const std::string& answer_cue = request.input_when_stderr_has;
  bool holding_input = !answer_cue.empty();
  const std::string_view input = request.stdin_closed ? std::string_view() : request.input;
  std::size_t written = 0;
  if (in_write.valid()) {
    SetNonBlocking(in_write.get());
    if (input.empty() && !interrupt_mode) in_write.reset();
  }
  bool interrupted = false;
  bool timed_out = false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(request.timeout_ms);
  Clock::time_point give_up;  // after a timeout kill: stop waiting for the pipes

  const auto kill_for_timeout = [&]() {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);  // in case setpgid had not happened yet
    timed_out = true;
    give_up = Clock::now() + std::chrono::seconds(2);
  };

  while (out_read.valid() || err_read.valid()) {
    pollfd fds[3];
    nfds_t count = 0;
    int in_slot = -1, out_slot = -1, err_slot = -1;
    if (in_write.valid() && written < input.size() && !holding_input) {
      in_slot = static_cast<int>(count);
      fds[count++] = {in_write.get(), POLLOUT, 0};
    }
    if (out_read.valid()) {
      out_slot = static_cast<int>(count);
      fds[count++] = {out_read.get(), POLLIN, 0};
    }
    if (err_read.valid()) {
      err_slot = static_cast<int>(count);
      fds[count++] = {err_read.get(), POLLIN, 0};
    }
    const int ready = ::poll(fds, count, MillisecondsUntil(timed_out ? give_up : deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      TEST_SUPPORT_RUN_FAILURE("poll: " << std::strerror(errno));
      kill_for_timeout();
      break;
    }
    if (ready == 0) {
      if (timed_out) break;  // something outside the process group holds the pipes
      kill_for_timeout();
      continue;
    }

    if (in_slot >= 0 && fds[in_slot].revents != 0) {
      const std::size_t size = std::min(kChunk, input.size() - written);
      const ssize_t n = ::write(in_write.get(), input.data() + written, size);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        if (written == input.size() && !interrupt_mode) in_write.reset();
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        in_write.reset();  // EPIPE: the child does not want (more) input
      }
    }
    if (out_slot >= 0 && fds[out_slot].revents != 0) Drain(out_read, result.out);
    if (err_slot >= 0 && fds[err_slot].revents != 0) {
      const std::size_t before = result.err.size();
      Drain(err_read, result.err);
      if (holding_input && result.err.find(answer_cue) != std::string::npos) {
        holding_input = false;
        if (request.meanwhile) request.meanwhile();
      }
      if (interrupt_mode && !interrupted && result.err.size() > before) {
        const std::size_t from = before >= needle.size() ? before - needle.size() + 1 : 0;
        if (result.err.find(needle, from) != std::string::npos) {
          ::kill(pid, SIGINT);
          interrupted = true;
          in_write.reset();
        }
      }
    }
  }
  in_write.reset();
  out_read.reset();
  err_read.reset();

  // The pipes are closed; the child may still be running (it could have
  // closed them itself), so keep honouring the deadline while waiting for it.
  // Once it has exited, but before it is reaped (so its process group id
  // cannot have been reused), anything it left running in its group is killed.
  for (;;) {
    siginfo_t info{};
    const int rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (rc == 0 && info.si_pid == pid) break;
    if (rc < 0 && errno != EINTR) break;  // reported by waitpid below
    if (!timed_out && Clock::now() >= deadline) kill_for_timeout();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      TEST_SUPPORT_RUN_FAILURE("waitpid: " << std::strerror(errno));
      return result;
    }
  }

  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = 128 + WTERMSIG(status);
  }
  if (timed_out) {
    TEST_SUPPORT_RUN_FAILURE("timed out after "
                             << request.timeout_ms
                             << " ms and was killed; stderr so far: " << ShownErr(result.err));
  } else if (WIFSIGNALED(status)) {
    TEST_SUPPORT_RUN_FAILURE("killed by signal " << WTERMSIG(status) << " ("
                                                 << ::strsignal(WTERMSIG(status))
                                                 << "); stderr: " << ShownErr(result.err));
  } else if (holding_input) {
    TEST_SUPPORT_RUN_FAILURE("exited with "
                             << result.exit_code << " without writing \"" << Show(answer_cue)
                             << "\" to stderr, so its input was never given; stderr: "
                             << ShownErr(result.err));
  } else if (interrupt_mode && !interrupted) {
    TEST_SUPPORT_RUN_FAILURE("exited with " << result.exit_code << " without writing \""
                                            << Show(needle)
                                            << "\" to stderr, so it was never interrupted; stderr: "
                                            << ShownErr(result.err));
  }
#undef TEST_SUPPORT_RUN_FAILURE
  return result;
}
