// Helpers for tests that run the layer in a child process (death tests): the
// process-wide streams and the ways a tool ends can only be observed there.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// Exit code of a child whose own set-up failed; no case under test exits with it.
inline constexpr int kChildSetupFailed = 120;

// Puts `path` on descriptor `fd` of the child, or ends the child with
// kChildSetupFailed.
inline void RedirectOrDie(int fd, const std::filesystem::path& path, int flags) {
  int opened = open(path.c_str(), flags, 0666);
  if (opened < 0 || dup2(opened, fd) < 0) _exit(kChildSetupFailed);
  if (opened != fd) close(opened);
}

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
