// Helpers for tests that run the layer in a child process (death tests): the
// process-wide streams and the ways a tool ends can only be observed there.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

// Exit code of a child whose own set-up failed; no case under test exits with it.
inline constexpr int kChildSetupFailed = 120;

// Puts `path` on descriptor `fd` of the child, or ends the child with
// kChildSetupFailed.
inline void RedirectOrDie(int fd, const std::filesystem::path& path, int flags) {
#ifdef _WIN32
  // The C runtime's dup2 onto 0, 1 or 2 also makes the result the standard handle.
  const std::filesystem::path target = path == "/dev/null" ? "NUL" : path;
  int opened = _wopen(target.c_str(), flags | O_BINARY, _S_IREAD | _S_IWRITE);
#else
  int opened = open(path.c_str(), flags, 0666);
#endif
  if (opened < 0 || dup2(opened, fd) < 0) _exit(kChildSetupFailed);
  if (opened != fd) close(opened);
}

#ifdef _WIN32
// Presses the keyboard break for this process the way the console does: the system's
// control routine runs on a new thread of the process and calls its handlers.
inline bool PressKeyboardBreak() {
  using Routine = DWORD(WINAPI*)(void*);
  HMODULE kernel = GetModuleHandleA("kernelbase.dll");
  if (kernel == nullptr) kernel = GetModuleHandleA("kernel32.dll");
  auto routine =
      reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(kernel, "CtrlRoutine")));
  if (routine == nullptr) return false;
  HANDLE thread =
      CreateThread(nullptr, 0, routine,
                   reinterpret_cast<void*>(static_cast<ULONG_PTR>(CTRL_C_EVENT)), 0, nullptr);
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}
#endif

// An argv for StartTool/HostStart whose strings live as long as the object.
class FakeArgv {
 public:
  explicit FakeArgv(std::vector<std::string> args) : args_(std::move(args)) {
    for (std::string& arg : args_) pointers_.push_back(arg.data());
    pointers_.push_back(nullptr);
  }
  FakeArgv(const FakeArgv&) = delete;
  FakeArgv& operator=(const FakeArgv&) = delete;
  int argc() const { return static_cast<int>(args_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<char*> pointers_;
};
