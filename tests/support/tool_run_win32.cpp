// Win32 implementation of Run(): CreateProcessA with a command line quoted so that
// the child's C runtime hands every argument back byte for byte, anonymous pipes
// for the standard streams, fed and drained by one thread each so that neither side
// can block the other whatever the data sizes, and a job object holding the child
// and anything it starts.
//
// Differences from the POSIX implementation, by necessity:
// - file_size_limit has no Windows counterpart: a request with one fails the test.
// - stdout_path "/dev/null" is the NUL device; "/dev/full" has no counterpart and
//   fails the test.
// - The keyboard break of interrupt_when_stderr_has is delivered as a console would:
//   CTRL_BREAK_EVENT to the child's process group when this process's console can
//   send one, otherwise the system's control routine started in the child with
//   CTRL_C_EVENT (what the console itself does to deliver a break). Only then is
//   the child's stdin closed.
// - A child killed at its timeout ends with exit code 128 + 9, the code the POSIX
//   implementation reports for SIGKILL.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"
#include "support/tool_run_text.h"

namespace {

using tool_run_text::CommandLine;
using tool_run_text::ShownErr;

constexpr DWORD kChunk = 64 * 1024;
constexpr UINT kKilledExitCode = 128 + 9;
constexpr DWORD kGraceMs = 2000;

std::string ErrorText(DWORD code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text),
      0, nullptr);
  std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return "error " + std::to_string(code) + (message.empty() ? "" : " (" + message + ")");
}

std::string LastErrorText() {
  return ErrorText(GetLastError());
}

// Owns one kernel handle.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr; }
  void reset(HANDLE h = nullptr) {
    if (h_ != nullptr) CloseHandle(h_);
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
  }

 private:
  HANDLE h_ = nullptr;
};

// A thread running `body`; joined (waited for) by the destructor at the latest.
class Worker {
 public:
  explicit Worker(std::function<void()> body) : body_(std::move(body)) {
    thread_.reset(CreateThread(nullptr, 0, &Worker::Main, this, 0, nullptr));
    if (!thread_.valid()) {
      std::fprintf(stderr, "test_support: CreateThread failed: %s\n", LastErrorText().c_str());
      std::abort();
    }
  }
  ~Worker() { Join(); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Makes a read or write the thread waits in return with ERROR_OPERATION_ABORTED.
  void Cancel() {
    if (thread_.valid()) CancelSynchronousIo(thread_.get());
  }
  // Waits up to `ms` milliseconds; true when the thread has ended.
  bool Wait(DWORD ms) {
    return !thread_.valid() || WaitForSingleObject(thread_.get(), ms) == WAIT_OBJECT_0;
  }
  void Join() {
    if (thread_.valid()) WaitForSingleObject(thread_.get(), INFINITE);
  }

 private:
  static DWORD WINAPI Main(void* self) {
    static_cast<Worker*>(self)->body_();
    return 0;
  }
  std::function<void()> body_;
  Handle thread_;
};

bool IsAbsolute(const std::string& path) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 2 && slash(path[0]) && slash(path[1])) return true;  // \\server\share
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         slash(path[2]);
}

// Appends `arg` to a command line so that the C runtime's argument parser gives it
// back unchanged: bare when it has no blank or quote and is not empty, otherwise in
// quotes, with the backslashes in front of a quote (its own or the closing one)
// doubled and its own quotes escaped. The parser takes a Shift-JIS character as a
// whole, so a trail byte 0x5C is no backslash here either.
void AppendArgument(std::string& line, const std::string& arg) {
  line.push_back(' ');
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += arg;
    return;
  }
  line.push_back('"');
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    const auto byte = static_cast<unsigned char>(arg[i]);
    if (IsDBCSLeadByteEx(CP_ACP, byte) && i + 1 < arg.size()) {
      line.append(arg, i, 2);
      ++i;
      backslashes = 0;
    } else if (byte == '\\') {
      line.push_back('\\');
      ++backslashes;
    } else if (byte == '"') {
      line.append(backslashes + 1, '\\');
      line.push_back('"');
      backslashes = 0;
    } else {
      line.push_back(static_cast<char>(byte));
      backslashes = 0;
    }
  }
  line.append(backslashes, '\\');
  line.push_back('"');
}

// Makes a pipe whose end `child_end` (the read end for stdin) is inheritable and the
// other one is not.
bool MakePipe(Handle& read_end, Handle& write_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (!CreatePipe(&r, &w, &inherit, 0)) return false;
  read_end.reset(r);
  write_end.reset(w);
  return SetHandleInformation(child_reads ? w : r, HANDLE_FLAG_INHERIT, 0) != 0;
}

// Reads `from` to its end into `sink`; `on_data` sees the sink after every read.
void ReadAll(HANDLE from, std::string& sink, std::mutex& lock,
             const std::function<void(std::size_t before)>& on_data) {
  std::string buffer(kChunk, '\0');
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(from, buffer.data(), kChunk, &n, nullptr) || n == 0) return;
    std::lock_guard<std::mutex> hold(lock);
    const std::size_t before = sink.size();
    sink.append(buffer.data(), n);
    if (on_data) on_data(before);
  }
}

// Delivers the keyboard break to process `pid` (its own process group). Returns 0
// once it was delivered, else the failure's error code. See the file comment.
DWORD SendBreak(DWORD pid, HANDLE process) {
  if (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pid)) return 0;
  using Routine = DWORD(WINAPI*)(void*);
  Routine routine = nullptr;
  for (const char* module : {"kernelbase.dll", "kernel32.dll"}) {
    HMODULE m = GetModuleHandleA(module);
    if (m != nullptr && routine == nullptr) {
      routine =
          reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(m, "CtrlRoutine")));
    }
  }
  if (routine == nullptr) return ERROR_PROC_NOT_FOUND;
  Handle thread(CreateRemoteThread(process, nullptr, 0, routine,
                                   reinterpret_cast<void*>(static_cast<ULONG_PTR>(CTRL_C_EVENT)), 0,
                                   nullptr));
  if (!thread.valid()) return GetLastError();
  // The handler runs on that thread: once it is done the break has been noted.
  WaitForSingleObject(thread.get(), kGraceMs);
  return 0;
}

// Serialises the making of inheritable handles and the start of a child, so that a
// child started by another thread at the same time never inherits this one's.
std::mutex gStartLock;

}  // namespace

RunResult Run(const ChildRun& request, CallSite where) {
  RunResult result;
  const std::string command = CommandLine(request);
  const auto fail = [&]() { return ::testing::Message() << "Run(" << command << "): "; };
#define TEST_SUPPORT_RUN_FAILURE(msg) \
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << (fail() << msg)

  result.exit_code = 127;
  if (!IsAbsolute(request.exe)) {
    TEST_SUPPORT_RUN_FAILURE("the executable must be given as an absolute path");
    return result;
  }
  if (request.file_size_limit >= 0) {
    TEST_SUPPORT_RUN_FAILURE("a file size limit is not available on Windows");
    return result;
  }
  std::string line(1, '"');
  line.append(request.exe).push_back('"');
  for (const std::string& arg : request.args) {
    if (arg.find('\0') != std::string::npos) {
      TEST_SUPPORT_RUN_FAILURE("an argument contains a NUL byte, which cannot be passed");
      return result;
    }
    AppendArgument(line, arg);
  }
  const std::string cwd = NameBytes(request.cwd);

  Handle in_read, in_write, out_read, out_write, err_read, err_write, job;
  PROCESS_INFORMATION child{};
  {
    std::lock_guard<std::mutex> hold(gStartLock);
    if (!request.stdin_closed && !MakePipe(in_read, in_write, true)) {
      TEST_SUPPORT_RUN_FAILURE("CreatePipe: " << LastErrorText());
      return result;
    }
    if (!request.stdout_path.empty()) {
      std::string target = request.stdout_path;
      if (target == "/dev/null") {
        target = "NUL";
      } else if (target == "/dev/full") {
        TEST_SUPPORT_RUN_FAILURE("Windows has no full device");
        return result;
      } else if (!IsAbsolute(target) && !request.cwd.empty()) {
        target = NameBytes(request.cwd / target);
      }
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
      out_write.reset(CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!out_write.valid()) {
        TEST_SUPPORT_RUN_FAILURE("cannot open stdout file \"" << Show(target)
                                                              << "\": " << LastErrorText());
        return result;
      }
    } else if (!MakePipe(out_read, out_write, false)) {
      TEST_SUPPORT_RUN_FAILURE("CreatePipe: " << LastErrorText());
      return result;
    }
    if (!MakePipe(err_read, err_write, false)) {
      TEST_SUPPORT_RUN_FAILURE("CreatePipe: " << LastErrorText());
      return result;
    }

    STARTUPINFOEXA info{};
    info.StartupInfo.cb = sizeof info.StartupInfo;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = in_read.get();  // none: the child has no stdin
    info.StartupInfo.hStdOutput = out_write.get();
    info.StartupInfo.hStdError = request.stderr_to_stdout ? out_write.get() : err_write.get();
    // Where the system supports it, the child inherits exactly these handles.
    HANDLE inherited[3];
    DWORD inherited_count = 0;
    for (HANDLE h : {in_read.get(), out_write.get(), err_write.get()}) {
      if (h != nullptr) inherited[inherited_count++] = h;
    }
    SIZE_T attributes_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributes_size);
    std::string attributes(attributes_size, '\0');
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED;
    if (attributes_size > 0 && InitializeProcThreadAttributeList(list, 1, 0, &attributes_size)) {
      if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                    inherited_count * sizeof(HANDLE), nullptr, nullptr)) {
        info.lpAttributeList = list;
        info.StartupInfo.cb = sizeof info;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
      }
    }
    // Under Wine a start can fail with an internal error while the machine is loaded;
    // the child never ran then, so starting it again changes nothing it could see.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
      started = CreateProcessA(request.exe.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                               nullptr, cwd.empty() ? nullptr : cwd.c_str(), &info.StartupInfo,
                               &child);
      start_error = GetLastError();
      if (started || start_error != ERROR_INTERNAL_ERROR) break;
      Sleep(200);
    }
    if (info.lpAttributeList != nullptr) DeleteProcThreadAttributeList(list);
    if (!started) {
      TEST_SUPPORT_RUN_FAILURE(
          "cannot start the child: CreateProcess failed: " << ErrorText(start_error));
      return result;
    }
  }
  Handle process(child.hProcess);
  Handle main_thread(child.hThread);
  // Anything the child starts stays in its job, and goes with it.
  job.reset(CreateJobObjectA(nullptr, nullptr));
  if (job.valid()) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    if (!AssignProcessToJobObject(job.get(), process.get())) job.reset();
  }
  ResumeThread(main_thread.get());

  // This process keeps no child end: end of file is seen when the child lets go.
  in_read.reset();
  out_write.reset();
  err_write.reset();

  const bool interrupt_mode = !request.interrupt_when_stderr_has.empty();
  const std::string& needle = request.interrupt_when_stderr_has;
  Handle needle_seen(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::mutex out_lock, err_lock;
  std::atomic<bool> found{false};

  Worker out_reader([&] {
    if (out_read.valid()) ReadAll(out_read.get(), result.out, out_lock, nullptr);
  });
  Worker err_reader([&] {
    ReadAll(err_read.get(), result.err, err_lock, [&](std::size_t before) {
      if (!interrupt_mode || found) return;
      const std::size_t from = before >= needle.size() ? before - needle.size() + 1 : 0;
      if (result.err.find(needle, from) != std::string::npos) {
        found = true;
        SetEvent(needle_seen.get());
      }
    });
  });
  const std::string_view input = request.stdin_closed ? std::string_view() : request.input;
  Worker in_writer([&] {
    if (!in_write.valid()) return;
    for (std::size_t written = 0; written < input.size();) {
      const DWORD size = static_cast<DWORD>(std::min<std::size_t>(kChunk, input.size() - written));
      DWORD n = 0;
      if (!WriteFile(in_write.get(), input.data() + written, size, &n, nullptr)) break;
      written += n;
    }
    // The child does not want (more) input, or has it all. With a break to come,
    // stdin stays open until the break has been delivered.
    if (!interrupt_mode) in_write.reset();
  });

  const ULONGLONG deadline =
      GetTickCount64() + static_cast<ULONGLONG>(std::max(request.timeout_ms, 0));
  const auto left = [&]() -> DWORD {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
  };
  bool interrupted = false;
  DWORD break_error = 0;
  bool timed_out = false;
  for (;;) {
    HANDLE waits[2] = {process.get(), needle_seen.get()};
    const DWORD count = interrupt_mode && !interrupted ? 2 : 1;
    const DWORD woke = WaitForMultipleObjects(count, waits, FALSE, left());
    if (woke == WAIT_OBJECT_0) break;  // the child has ended
    if (woke == WAIT_OBJECT_0 + 1) {
      interrupted = true;
      break_error = SendBreak(child.dwProcessId, process.get());
      // Give the child the moment it needs to note the break before its input ends.
      WaitForSingleObject(process.get(), std::min<DWORD>(left(), kGraceMs));
      in_writer.Cancel();
      in_writer.Join();
      in_write.reset();
      continue;
    }
    timed_out = true;
    if (!job.valid() || !TerminateJobObject(job.get(), kKilledExitCode)) {
      TerminateProcess(process.get(), kKilledExitCode);
    }
    WaitForSingleObject(process.get(), kGraceMs);
    break;
  }
  // Whatever the child left running in its job goes now.
  if (job.valid()) TerminateJobObject(job.get(), kKilledExitCode);
  in_writer.Cancel();
  in_writer.Join();
  in_write.reset();
  // Something outside the job may still hold the pipes: wait a little, then stop reading.
  for (Worker* reader : {&out_reader, &err_reader}) {
    if (!reader->Wait(kGraceMs)) reader->Cancel();
    reader->Join();
  }

  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) {
    TEST_SUPPORT_RUN_FAILURE("GetExitCodeProcess: " << LastErrorText());
    return result;
  }
  result.exit_code = static_cast<int>(code);
  if (timed_out) {
    result.exit_code = kKilledExitCode;
    TEST_SUPPORT_RUN_FAILURE("timed out after "
                             << request.timeout_ms
                             << " ms and was killed; stderr so far: " << ShownErr(result.err));
  } else if (code >= 0xC0000000u) {
    char status[16];
    std::snprintf(status, sizeof status, "0x%08lX", static_cast<unsigned long>(code));
    TEST_SUPPORT_RUN_FAILURE("ended by exception " << status
                                                   << "; stderr: " << ShownErr(result.err));
  } else if (interrupt_mode && !interrupted) {
    TEST_SUPPORT_RUN_FAILURE("exited with " << result.exit_code << " without writing \""
                                            << Show(needle)
                                            << "\" to stderr, so it was never interrupted; stderr: "
                                            << ShownErr(result.err));
  } else if (break_error != 0) {
    TEST_SUPPORT_RUN_FAILURE(
        "the keyboard break could not be delivered: " << ErrorText(break_error));
  }
#undef TEST_SUPPORT_RUN_FAILURE
  return result;
}
