// The host backend for POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/host.h"

namespace {

int gArgc = 0;
char** gArgv = nullptr;
volatile sig_atomic_t gBreak = 0;

void OnBreak(int) {
  gBreak = 1;
}

// True when the directory part of `name` (all of it up to its last '/', or "." for
// a name without one) exists as a directory.
bool DirectoryOfNameExists(const char* name) {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) return true;
  char directory[PATH_MAX];
  std::size_t n = static_cast<std::size_t>(slash - name);
  if (n == 0) return true;  // "/name": the root always exists
  if (n >= sizeof directory) return false;
  std::memcpy(directory, name, n);
  directory[n] = '\0';
  struct stat info;
  return stat(directory, &info) == 0 && S_ISDIR(info.st_mode);
}

// The tools' number for the failure `code` of a call on `name` (may be null).
HostError Convert(int code, const char* name, bool writing) {
  switch (code) {
    case ENOENT:
      return name != nullptr && !DirectoryOfNameExists(name) ? 3 : 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    case EINVAL:
      return 12;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return writing ? 101 : 162;
    case EIO:
    default:
      return 162;
  }
}

HostError BreakOr(HostError error) {
  return gBreak ? kHostBreak : error;
}

// A file that exists and has no write permission bit carries the read-only
// attribute: it is never opened for writing, not even by a privileged user.
bool IsReadOnlyFile(const char* name) {
  struct stat info;
  return stat(name, &info) == 0 && S_ISREG(info.st_mode) &&
         (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

HostError OpenWith(const char* name, int flags, HostHandle* handle) {
  *handle = kNoHandle;
  if (gBreak) return kHostBreak;
  int fd;
  do {
    fd = open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR && !gBreak);
  if (fd < 0) return BreakOr(Convert(errno, name, false));
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return 5;
  }
  *handle = fd;
  return BreakOr(kHostOk);
}

}  // namespace

void HostStart(int argc, char** argv) {
  gArgc = argc;
  gArgv = argv;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting read returns and reports the break
  sigaction(SIGINT, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

int HostArgumentCount() {
  return gArgc > 0 ? gArgc - 1 : 0;
}

const char* HostArgument(int i) {
  return i >= 1 && i < gArgc ? gArgv[i] : "";
}

HostHandle HostStandardHandle(int number) {
  return number;
}

HostError HostOpen(const char* name, HostAccess access, HostHandle* handle) {
  if (access == HostAccess::kReadWrite && IsReadOnlyFile(name)) {
    *handle = kNoHandle;
    return 5;
  }
  return OpenWith(name, access == HostAccess::kRead ? O_RDONLY : O_RDWR, handle);
}

HostError HostCreate(const char* name, HostHandle* handle) {
  if (IsReadOnlyFile(name)) {
    *handle = kNoHandle;
    return 5;
  }
  return OpenWith(name, O_RDWR | O_CREAT | O_TRUNC, handle);
}

HostError HostRead(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done) {
  *done = 0;
  if (gBreak) return kHostBreak;
  ssize_t n;
  do {
    n = read(static_cast<int>(handle), buffer, size);
  } while (n < 0 && errno == EINTR && !gBreak);
  if (n < 0) return BreakOr(Convert(errno, nullptr, false));
  *done = static_cast<std::uint32_t>(n);
  return BreakOr(kHostOk);
}

HostError HostWrite(HostHandle handle, const void* buffer, std::uint32_t size,
                    std::uint32_t* done) {
  *done = 0;
  // A pending break does not refuse the write: the end sequence that the break
  // starts must still deliver what standard output holds. It is reported behind it.
  const char* bytes = static_cast<const char*>(buffer);
  while (*done < size) {
    ssize_t n = write(static_cast<int>(handle), bytes + *done, size - *done);
    if (n < 0 && errno == EINTR && !gBreak) continue;
    if (n < 0) return BreakOr(Convert(errno, nullptr, true));
    if (n == 0) break;
    *done += static_cast<std::uint32_t>(n);
  }
  return BreakOr(kHostOk);
}

HostError HostSeek(HostHandle handle, std::int64_t offset, HostOrigin origin,
                   std::int64_t* position) {
  int whence = origin == HostOrigin::kStart     ? SEEK_SET
               : origin == HostOrigin::kCurrent ? SEEK_CUR
                                                : SEEK_END;
  off_t result = lseek(static_cast<int>(handle), static_cast<off_t>(offset), whence);
  if (result < 0) return BreakOr(Convert(errno, nullptr, false));
  *position = static_cast<std::int64_t>(result);
  return BreakOr(kHostOk);
}

HostError HostClose(HostHandle handle) {
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) {
    return BreakOr(Convert(errno, nullptr, true));
  }
  return BreakOr(kHostOk);
}

HostError HostCutTo(HostHandle handle, std::int64_t length) {
  int result;
  do {
    result = ftruncate(static_cast<int>(handle), static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR && !gBreak);
  if (result != 0) return BreakOr(Convert(errno, nullptr, true));
  return BreakOr(kHostOk);
}

bool HostIsCharacterDevice(HostHandle handle) {
  struct stat info;
  return fstat(static_cast<int>(handle), &info) == 0 && S_ISCHR(info.st_mode);
}

bool HostSameFile(const char* first, const char* second) {
  struct stat a;
  struct stat b;
  return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool HostBreakPending() {
  return gBreak != 0;
}

void HostExit(int code) {
  _exit(code);
}
