// File-system helpers for tests: scratch directories, byte-exact file I/O and
// whole-tree comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <source_location>
#include <string>
#include <string_view>

// A fresh, uniquely named directory under the system temporary directory.
// The destructor removes it recursively, first restoring owner permissions on
// everything inside so read-only files and directories made by a test do not
// stop the cleanup. Not copyable or movable.
//
// On Windows a death test's statement runs in a new process that runs the test
// again from its start; a TempDir made there is the test process's directory of
// the same rank in that test (and is left for the test process to remove), so the
// statement and the checks after it see the same files.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool owned_ = true;
};

// The name of `p` as the tools receive it: the bytes of p.string() on POSIX, the
// ANSI code-page bytes on Windows (where path::string() gives UTF-8 instead). Use
// it for a path that is handed to the shared layer or compared with a tool's output.
std::string NameBytes(const std::filesystem::path& p);

// Writes `bytes` to `p` exactly (binary, truncating), creating missing parent
// directories. A failure fails the running test at the caller's line.
void WriteBytes(const std::filesystem::path& p, std::string_view bytes,
                std::source_location where = std::source_location::current());

// The exact bytes of file `p`. An unreadable file fails the running test at
// the caller's line and yields "".
std::string ReadBytes(const std::filesystem::path& p,
                      std::source_location where = std::source_location::current());

// Every regular file under `dir` (recursively; symbolic links are not
// followed and directories themselves are not listed), keyed by its path
// relative to `dir` with '/' separators, valued by its exact bytes.
// An unreadable directory or file fails the running test.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir);

// Success when both maps are equal. Otherwise the message lists the files
// missing from `actual`, the extra files in `actual`, and for each file whose
// contents differ: both sizes, the first differing byte offset and the bytes
// around it (rendered with Show()). Use as EXPECT_TRUE(SameFiles(want, got)).
::testing::AssertionResult SameFiles(const std::map<std::string, std::string>& expected,
                                     const std::map<std::string, std::string>& actual);

// Holds the existing file `p` against other programs for as long as it lives, the
// way a running tool holds its files: exclusively (an output being written) or
// shared (a file being listed). POSIX: an flock on a descriptor of this process;
// Windows: an open handle with no sharing, or with read sharing only. A failure
// to open or hold it fails the running test at the caller's line.
class HeldFile {
 public:
  HeldFile(const std::filesystem::path& p, bool exclusive,
           std::source_location where = std::source_location::current());
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  std::intptr_t handle_ = -1;
};
