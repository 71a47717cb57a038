/*
 * Gives tests scratch directories, byte-exact file access, whole-tree comparison and file locks,
 * with failures reported through googletest. A tree check lays files out with WriteBytes, has
 * Snapshot walk the directory and read each file through ReadBytes, and compares two such maps in
 * SameFiles; Show renders names and contents in the messages. TempDir and HeldFile tie a directory
 * and a lock to a scope. On Windows the directories are also recorded in an environment variable,
 * in order of construction, so that a death test's process can pick up the same paths.
 */
#include "support/files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

#include "support/sjis.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The directories the test process made in the running test, handed down to a death
// test's process through its environment: the test's name, then one per line.
constexpr wchar_t kTempDirList[] = L"TEST_SUPPORT_TEMP_DIRS";

// Gives "Suite.Name", the key that ties a directory list to one test, or an empty string when no
// test is running.
std::wstring RunningTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return L"";
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  return std::wstring(name.begin(), name.end());
}

bool InDeathTestProcess() {
  return std::strstr(GetCommandLineA(), "--gtest_internal_run_death_test") != nullptr;
}

// The running test's listed directories.
std::vector<std::wstring> ListedTempDirs() {
  std::vector<std::wstring> lines;
  std::wstring value(32767, L'\0');
  const DWORD n =
      GetEnvironmentVariableW(kTempDirList, value.data(), static_cast<DWORD>(value.size()));
  // On success n is the length without the terminating null. A missing variable gives 0 and a
  // buffer that is too small gives the size needed, which is not below value.size(); both leave
  // the value empty.
  value.resize(n < value.size() ? n : 0);
  for (std::size_t start = 0; start < value.size();) {
    std::size_t end = value.find(L'\n', start);
    if (end == std::wstring::npos) end = value.size();
    lines.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  // Nothing clears the variable between tests, so a list headed by another test's name is a
  // leftover and counts as empty.
  if (lines.empty() || lines.front() != RunningTestName()) return {};
  lines.erase(lines.begin());
  return lines;
}

// Rebuilds the whole value, which drops a leftover list on the way. The second directory of test
// S.T gives the lines "S.T", first, second; this order is the rank TempDir goes by.
void ListTempDir(const fs::path& dir) {
  std::wstring value = RunningTestName();
  for (const std::wstring& listed : ListedTempDirs()) value += L"\n" + listed;
  value += L"\n" + dir.native();
  SetEnvironmentVariableW(kTempDirList, value.c_str());
}
#endif

// Gives the owner full access to `p` and, for a directory, everything below
// it. Directories are opened up before they are listed, so a directory the
// test made unreadable can still be walked. Errors are ignored: removal
// reports whatever is left.
void MakeOwnerWritable(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  // Changing permissions through a symbolic link would reach its target, which may lie outside the
  // tree.
  if (ec || fs::is_symlink(st)) return;
  if (fs::is_directory(st)) {
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    // The recursive call has an error code of its own, so trouble inside one entry does not end
    // the loop over its siblings.
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
      MakeOwnerWritable(it->path());
    }
  } else {
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  }
}

std::string Describe(const fs::path& p) {
  return Show(p.string());
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  if (InDeathTestProcess()) {
    // Counts the directories this process has taken over: the first TempDir built gets listed[0],
    // the second listed[1]. The test must therefore build its TempDirs in the same order in both
    // processes.
    static std::size_t rank = 0;
    const std::vector<std::wstring> listed = ListedTempDirs();
    if (rank < listed.size()) {
      path_ = listed[rank++];
      owned_ = false;
      return;
    }
  }
#endif
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    ADD_FAILURE() << "TempDir: no system temporary directory: " << ec.message();
    return;
  }
  std::random_device device;
  // The standard allows a deterministic random_device, so the clock is mixed in to keep names from
  // different processes apart.
  std::mt19937_64 rng(device() ^ static_cast<unsigned long long>(
                                     std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "test_support-%u-%016llx", counter.fetch_add(1),
                  static_cast<unsigned long long>(rng()));
    fs::path candidate = base / name;
    // Creating the directory is itself the uniqueness check. A directory that already exists gives
    // false with no error, and the loop goes on to another name.
    if (fs::create_directory(candidate, ec)) {
      // Resolves symbolic links in the base, so that path() equals what a child started there
      // prints as its physical working directory.
      path_ = fs::canonical(candidate, ec);
      if (ec) path_ = candidate;
#ifdef _WIN32
      ListTempDir(path_);
#endif
      return;
    }
    if (ec) break;  // a real error, not a name collision
  }
  ADD_FAILURE() << "TempDir: cannot create a directory under " << Describe(base) << ": "
                << ec.message();
}

TempDir::~TempDir() {
  // An empty path means construction failed; an unowned one belongs to the test process, which may
  // still check the files.
  if (path_.empty() || !owned_) return;
  MakeOwnerWritable(path_);
  std::error_code ec;
  fs::remove_all(path_, ec);
  if (ec || fs::exists(fs::symlink_status(path_, ec))) {
    // A leftover directory is only reported here and does not change the test's result.
    std::fprintf(stderr, "TempDir: could not remove %s: %s\n", Describe(path_).c_str(),
                 ec.message().c_str());
  }
}

std::string NameBytes(const fs::path& p) {
#ifdef _WIN32
  const std::wstring& wide = p.native();
  if (wide.empty()) return "";
  // With a null buffer the call only measures. The length is passed explicitly, so no terminating
  // null is counted and the result holds just the name.
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string bytes(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n,
                      nullptr, nullptr);
  return bytes;
#else
  return p.string();
#endif
}

void WriteBytes(const fs::path& p, std::string_view bytes, std::source_location where) {
  const auto fail = [&](const std::string& why) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "WriteBytes(" << Describe(p) << "): " << why;
  };
  std::error_code ec;
  if (p.has_parent_path() && !fs::is_directory(p.parent_path(), ec)) {
    fs::create_directories(p.parent_path(), ec);
    if (ec) return fail("cannot create parent directory: " + ec.message());
  }
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) return fail("cannot open for writing");
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream's buffer, so a write error that shows up only then is still seen by
  // the check below.
  f.close();
  if (!f) fail("write failed");
}

std::string ReadBytes(const fs::path& p, std::source_location where) {
  const auto fail = [&](const char* why) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "ReadBytes(" << Describe(p) << "): " << why;
    return std::string();
  };
  std::error_code ec;
  // On POSIX a directory can be opened for reading and fails only when read, so it is refused here
  // with a message of its own.
  if (fs::is_directory(p, ec)) return fail("is a directory");
  std::ifstream f(p, std::ios::binary);
  if (!f.is_open()) return fail("cannot open file");
  std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  if (f.bad()) return fail("read error");
  return bytes;
}

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code st_ec;
    // is_regular_file() follows symbolic links, so a link to a file passes it and has to be
    // dropped by the second test.
    if (!it->is_regular_file(st_ec) || it->is_symlink(st_ec)) continue;
#ifdef _WIN32
    const std::string key = NameBytes(it->path().lexically_relative(dir).generic_wstring());
#else
    const std::string key = it->path().lexically_relative(dir).generic_string();
#endif
    files[key] = ReadBytes(it->path());
  }
  // An unreadable subdirectory ends the walk with an error; without this report the map would just
  // lack entries.
  if (ec) ADD_FAILURE() << "Snapshot(" << Describe(dir) << "): " << ec.message();
  return files;
}

::testing::AssertionResult SameFiles(const std::map<std::string, std::string>& expected,
                                     const std::map<std::string, std::string>& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();

  std::string missing, extra, differing;
  for (const auto& [name, want] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      missing += "\n  " + Show(name);
      continue;
    }
    const std::string& got = found->second;
    if (got == want) continue;
    // When one content is a prefix of the other, this stops at the shorter length.
    std::size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
    // The window runs from 16 bytes before the difference to 32 after it. For at = 40 it starts at
    // 24 and takes 48 bytes, up to offset 71, with "..." on each side that has more.
    const std::size_t from = at > 16 ? at - 16 : 0;
    const auto window = [&](const std::string& s) {
      std::string shown = from > 0 ? "..." : "";
      shown += Show(std::string_view(s).substr(std::min(from, s.size()), at - from + 32));
      if (s.size() > at + 32) shown += "...";
      return shown;
    };
    differing += "\n  " + Show(name) + ": expected " + std::to_string(want.size()) +
                 " bytes, actual " + std::to_string(got.size()) +
                 " bytes, first difference at offset " + std::to_string(at) + "\n    expected: \"" +
                 window(want) + "\"\n    actual:   \"" + window(got) + "\"";
  }
  for (const auto& [name, got] : actual) {
    if (!expected.contains(name)) extra += "\n  " + Show(name);
  }

  auto result = ::testing::AssertionFailure() << "file trees differ";
  if (!missing.empty()) result << "\nmissing files:" << missing;
  if (!extra.empty()) result << "\nunexpected files:" << extra;
  if (!differing.empty()) result << "\nfiles with different contents:" << differing;
  return result;
}

HeldFile::HeldFile(const fs::path& p, bool exclusive, std::source_location where) {
#ifdef _WIN32
  // A writer's hold, or a lister's: reading only, and letting only readers in.
  HANDLE file = CreateFileW(
      p.wstring().c_str(), exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
      exclusive ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "cannot hold " << p.string() << ": Win32 error " << GetLastError();
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
#else
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  // LOCK_NB makes a conflicting lock fail the test at once instead of blocking it. O_CLOEXEC above
  // matters too: a child that inherited the descriptor would keep the lock after this object
  // closed its own.
  if (fd < 0 || ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "cannot hold " << p.string() << ": " << std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return;
  }
  handle_ = fd;
#endif
}

HeldFile::~HeldFile() {
  // The handle is still -1 when the constructor failed; otherwise closing it releases the hold.
  if (handle_ == -1) return;
#ifdef _WIN32
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
  ::close(static_cast<int>(handle_));
#endif
}
