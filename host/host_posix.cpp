// The host backend for POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"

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

// The tools' number for the failure `code` of a call on `name`, or (null) of a call on
// a file already open. Only a call by name finds that there is no such file (2, 3): a
// call on an open file that says so is a general failure, never "absent".
HostError Convert(int code, const char* name, bool writing) {
  switch (code) {
    case ENOENT:
      if (name == nullptr) return 162;
      return !DirectoryOfNameExists(name) ? 3 : 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return name == nullptr ? 162 : 3;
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

// The name a file created as `name` gets: the symbolic links at its end followed (a
// creation follows a link to a missing file), in a directory written without links
// (realpath). False when that cannot be told.
bool CreatedName(const char* name, char (&made)[PATH_MAX]) {
  char current[PATH_MAX];
  if (std::strlen(name) >= sizeof current) return false;
  std::strcpy(current, name);
  for (int links = 0;; ++links) {
    char target[PATH_MAX];
    ssize_t n = readlink(current, target, sizeof target - 1);
    if (n < 0) break;  // no link: the file is made under this name
    if (links == 40) return false;
    target[n] = '\0';
    // A relative target lies in the link's own directory.
    const char* slash = std::strrchr(current, '/');
    std::size_t keep = target[0] == '/' || slash == nullptr ? 0 : slash - current + 1;
    if (keep + n >= sizeof current) return false;
    std::memcpy(current + keep, target, n + 1);
  }
  char* slash = std::strrchr(current, '/');
  const char* base = slash == nullptr ? current : slash + 1;
  if (slash != nullptr) *slash = '\0';
  const char* directory = slash == nullptr ? "." : slash == current ? "/" : current;
  char resolved[PATH_MAX];
  if (realpath(directory, resolved) == nullptr) return false;
  int length = std::snprintf(made, PATH_MAX, "%s/%s", resolved, base);
  return length > 0 && length < PATH_MAX;
}

HostError BreakOr(HostError error) {
  return gBreak ? kHostBreak : error;
}

// A file that exists and has no write permission bit carries the read-only
// attribute: it is never opened for writing, not even by a privileged user. 0 when
// the name may be opened for writing (also when there is no such file yet), 5 for a
// read-only file, and the failure when the host cannot tell: never a guess.
HostError ReadOnlyTest(const char* name) {
  struct stat info;
  if (stat(name, &info) != 0) return errno == ENOENT ? kHostOk : Convert(errno, name, false);
  return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? 5 : kHostOk;
}

// Takes the hold on `fd` without waiting. A file system that cannot lock at all goes
// on without one; a lock another open file holds is 32.
HostError Hold(int fd, HostHold hold) {
  if (hold == HostHold::kNone) return kHostOk;
  int operation = (hold == HostHold::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  int result;
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR && !gBreak);
  if (result == 0) return kHostOk;
  switch (errno) {
    case EWOULDBLOCK:
      return kHostSharingViolation;
    case ENOLCK:
    case EINVAL:
#ifdef ENOTSUP
    case ENOTSUP:
#endif
#if defined(EOPNOTSUPP) && (!defined(ENOTSUP) || EOPNOTSUPP != ENOTSUP)
    case EOPNOTSUPP:
#endif
      return kHostOk;
    default:
      return Convert(errno, nullptr, false);
  }
}

// Moves `fd` above the standard handles: a file never takes the place of a standard
// handle the caller closed, so nothing meant for that handle lands in the file.
int AboveStandardHandles(int fd) {
  if (fd > 2) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int saved = errno;
  close(fd);
  errno = saved;
  return moved;
}

// With `created`, a file that O_CREAT may make is first made with O_EXCL: `*created`
// then tells whether this open made it. A file it made and got no handle for is
// removed again.
HostError OpenWith(const char* name, int flags, HostHold hold, HostHandle* handle,
                   bool* created = nullptr) {
  *handle = kNoHandle;
  if (gBreak) return kHostBreak;
  int fd = -1;
  bool exists = created == nullptr;  // open at once, without trying to make it first
  if (created != nullptr) {
    do {
      fd = open(name, flags | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR && !gBreak);
    *created = fd >= 0;
    exists = fd < 0 && errno == EEXIST;
  }
  if (exists) {
    do {
      fd = open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR && !gBreak);
  }
  bool made = created != nullptr && *created;
  if (fd >= 0) fd = AboveStandardHandles(fd);
  if (fd < 0) {
    HostError error = Convert(errno, name, false);
    if (made) unlink(name);
    return BreakOr(error);
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    HostError error = Convert(errno, nullptr, false);
    close(fd);
    return BreakOr(error);
  }
  if (S_ISDIR(info.st_mode)) {
    close(fd);
    return BreakOr(5);
  }
  HostError error = Hold(fd, hold);
  if (error != kHostOk) {
    close(fd);
    return BreakOr(error);
  }
  *handle = fd;
  return BreakOr(kHostOk);
}

// Waits until `fd` has input (or its end) or a break arrives; false for a break. The
// break test and the wait are one step (SIGINT stays blocked between them and is let
// through only inside pselect), so a Ctrl-C typed just before a read of standard input
// is never lost in a wait for an answer that does not come. Used for standard input,
// where the tools wait for a person.
bool WaitForInputOrBreak(int fd) {
#ifdef __EMSCRIPTEN__
  (void)fd;  // the page has no break and no person typing
  return !gBreak;
#else
  if (fd >= FD_SETSIZE) return !gBreak;
  sigset_t interrupt;
  sigset_t previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  if (sigprocmask(SIG_BLOCK, &interrupt, &previous) != 0) return !gBreak;
  while (!gBreak) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    if (pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &previous) >= 0) break;
    if (errno != EINTR) break;  // the read itself reports what is wrong
  }
  const bool broke = gBreak != 0;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return !broke;
#endif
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
  // A write to a pipe without a reader fails with EPIPE; HostEndForReaderGone then
  // ends the tool by SIGPIPE whatever disposition the caller left.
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

namespace {

HostKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return HostKind::kDisk;
  if (S_ISCHR(mode)) return HostKind::kCharacterDevice;
  if (S_ISFIFO(mode)) return HostKind::kPipe;
  return HostKind::kOther;
}

}  // namespace

HostError HostProbe(const char* name, HostKind* kind) {
  *kind = HostKind::kDisk;
  if (gBreak) return kHostBreak;
  struct stat info;
  if (stat(name, &info) != 0) {
    int code = errno;
    HostError error = Convert(code, name, false);
    if (code != ENOENT) return BreakOr(error);
    // Absent. Where a file could not be made under this name, say so now: a link into
    // a folder that does not exist (3), a folder on a read-only file system (5).
    char made[PATH_MAX];
    struct stat link;
    if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode) && !CreatedName(name, made)) {
      return BreakOr(3);
    }
    if (error == 2 && DirectoryOfNameExists(name)) {
      const char* slash = std::strrchr(name, '/');
      char directory[PATH_MAX] = ".";
      if (slash != nullptr) {
        std::size_t n = slash == name ? 1 : static_cast<std::size_t>(slash - name);
        if (n < sizeof directory) {
          std::memcpy(directory, name, n);
          directory[n] = '\0';
        }
      }
      if (access(directory, W_OK) != 0 && errno == EROFS) return BreakOr(5);
    }
    return BreakOr(error);
  }
  if (S_ISDIR(info.st_mode)) return BreakOr(5);
  *kind = KindOfMode(info.st_mode);
  // Only a file on a disk is opened: anything else is taken as it is found.
  if (*kind != HostKind::kDisk) return BreakOr(access(name, R_OK) == 0 ? kHostOk : 5);
  HostHandle handle = kNoHandle;
  // A shared hold meets an exclusive one, so a file another run writes is told apart.
  HostError error = OpenWith(name, O_RDONLY, HostHold::kShared, &handle);
  if (error != kHostOk) return error;
  return HostClose(handle);
}

bool HostIsDirectory(const char* name) {
  struct stat info;
  return stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

HostError HostOpen(const char* name, HostAccess access, HostHold hold, HostHandle* handle) {
  *handle = kNoHandle;
  if (access == HostAccess::kReadWrite) {
    HostError error = ReadOnlyTest(name);
    if (error != kHostOk) return BreakOr(error);
  }
  return OpenWith(name, access == HostAccess::kRead ? O_RDONLY : O_RDWR, hold, handle);
}

HostError HostCreate(const char* name, HostCreation creation, HostHandle* handle, bool* created) {
  *handle = kNoHandle;
  *created = false;
  HostError error = ReadOnlyTest(name);
  if (error != kHostOk) return BreakOr(error);
  if (creation == HostCreation::kEither) {
    error = OpenWith(name, O_RDWR | O_CREAT, HostHold::kExclusive, handle, created);
    if (error != kHostOk) *created = false;
    return error;
  }
  // A name the run found absent. Any entry there now (a file, or a link to one) was
  // made by someone else since.
  struct stat info;
  if (lstat(name, &info) == 0) {
    if (!S_ISLNK(info.st_mode) || stat(name, &info) == 0) return BreakOr(kHostFileExists);
  } else if (errno != ENOENT) {
    return BreakOr(Convert(errno, name, false));
  }
  // Where the name is a link to a missing file, the file is made where the link points.
  char made[PATH_MAX];
  if (!CreatedName(name, made)) return BreakOr(3);
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  // A file without a name, in the folder it will be named in; HostPublish links it
  // (through /proc, so only where this process has it). A system that took the flag
  // for something else (a regular file with a name, a directory) is not trusted with
  // it: the file is made under its name instead.
  char directory[PATH_MAX];
  std::strcpy(directory, made);
  *std::strrchr(directory, '/') = '\0';
  if (access("/proc/self/fd", X_OK) == 0) {
    int fd;
    do {
      fd = open(directory[0] == '\0' ? "/" : directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR && !gBreak);
    struct stat made_info;
    if (fd >= 0 &&
        (fstat(fd, &made_info) != 0 || !S_ISREG(made_info.st_mode) || made_info.st_nlink != 0)) {
      close(fd);
      fd = -1;
      errno = EOPNOTSUPP;
    }
    if (fd >= 0) {
      fd = AboveStandardHandles(fd);
      if (fd < 0) return BreakOr(Convert(errno, nullptr, false));
      error = Hold(fd, HostHold::kExclusive);
      if (error != kHostOk) {
        close(fd);
        return BreakOr(error);
      }
      *handle = fd;
      *created = true;
      return BreakOr(kHostOk);
    }
    // A file system without nameless files: the file is made under its name below.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return BreakOr(Convert(errno, made, false));
    }
  }
#endif
  int fd;
  do {
    fd = open(made, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR && !gBreak);
  if (fd < 0) return BreakOr(errno == EEXIST ? kHostFileExists : Convert(errno, made, false));
  fd = AboveStandardHandles(fd);
  if (fd < 0) return BreakOr(Convert(errno, nullptr, false));
  error = Hold(fd, HostHold::kExclusive);
  if (error != kHostOk) {
    close(fd);  // made empty and never written: it stays, as HostDiscardCreated leaves one
    return BreakOr(error);
  }
  *handle = fd;
  *created = true;
  return BreakOr(kHostOk);
}

HostError HostPublish(HostHandle handle, const char* name) {
  int fd = static_cast<int>(handle);
  struct stat info;
  if (fstat(fd, &info) != 0) return BreakOr(Convert(errno, nullptr, true));
  if (info.st_nlink != 0) return BreakOr(kHostOk);  // named when it was made
  char made[PATH_MAX];
  if (!CreatedName(name, made)) return BreakOr(3);
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  // linkat never replaces an entry: a name taken meanwhile is refused, untouched.
  if (linkat(AT_FDCWD, self, AT_FDCWD, made, AT_SYMLINK_FOLLOW) != 0) {
    return BreakOr(errno == EEXIST ? kHostFileExists : Convert(errno, made, true));
  }
  return BreakOr(kHostOk);
}

HostError HostDiscardCreated(HostHandle handle, const char*) {
  // A nameless file goes with its handle. A named one stays, empty: removing it by name
  // could remove bytes another program put there since (POSIX has no "unlink while
  // this is still my file").
  return HostClose(handle);
}

HostError HostTruncate(HostHandle handle) {
  int fd = static_cast<int>(handle);
  struct stat info;
  if (fstat(fd, &info) != 0) return BreakOr(Convert(errno, nullptr, true));
  // A device or a pipe has nothing to empty.
  if (!S_ISREG(info.st_mode)) return BreakOr(kHostOk);
  int result;
  do {
    result = ftruncate(fd, 0);
  } while (result != 0 && errno == EINTR && !gBreak);
  if (result != 0) return BreakOr(Convert(errno, nullptr, true));
  if (lseek(fd, 0, SEEK_SET) < 0) return BreakOr(Convert(errno, nullptr, false));
  return BreakOr(kHostOk);
}

HostError HostRead(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done) {
  *done = 0;
  if (gBreak) return kHostBreak;
  if (static_cast<int>(handle) == 0 && !WaitForInputOrBreak(0)) return kHostBreak;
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
    if (n < 0 && errno == EPIPE) return kHostReaderGone;
    if (n < 0) return BreakOr(Convert(errno, nullptr, true));
    if (n == 0) break;
    *done += static_cast<std::uint32_t>(n);
    // A break while a long write waited for room (a full pipe) ends it where it is.
    if (gBreak && *done < size) return kHostBreak;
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
  struct stat info;
  if (fstat(static_cast<int>(handle), &info) != 0) return BreakOr(Convert(errno, nullptr, true));
  if (length >= static_cast<std::int64_t>(info.st_size)) return BreakOr(kHostOk);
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

HostError HostKindOf(HostHandle handle, HostKind* kind) {
  *kind = HostKind::kOther;
  struct stat info;
  if (fstat(static_cast<int>(handle), &info) != 0) return BreakOr(Convert(errno, nullptr, false));
  *kind = KindOfMode(info.st_mode);
  return BreakOr(kHostOk);
}

bool HostWritesTo(int number, const char* name) {
  struct stat handle;
  struct stat named;
  return fstat(number, &handle) == 0 && S_ISREG(handle.st_mode) && stat(name, &named) == 0 &&
         named.st_dev == handle.st_dev && named.st_ino == handle.st_ino;
}

HostError HostSameFile(const char* first, const char* second, bool* same) {
  *same = false;
  struct stat a;
  struct stat b;
  // A name that does not exist (or lies behind a file) is no file yet; any other
  // failure means the host cannot tell.
  const auto exists = [](const char* name, struct stat* info, HostError* error) {
    *error = kHostOk;
    if (stat(name, info) == 0) return true;
    if (errno != ENOENT && errno != ENOTDIR) *error = Convert(errno, name, false);
    return false;
  };
  HostError error = kHostOk;
  bool has_b = exists(second, &b, &error);
  if (error != kHostOk) return BreakOr(error);
  bool has_a = exists(first, &a, &error);
  if (error != kHostOk) return BreakOr(error);
  if (has_a && has_b) *same = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // Neither exists: one file when creating either would create the same name.
  char made_a[PATH_MAX];
  char made_b[PATH_MAX];
  if (!has_a && !has_b && CreatedName(first, made_a) && CreatedName(second, made_b)) {
    *same = std::strcmp(made_a, made_b) == 0;
  }
  return BreakOr(kHostOk);
}

bool HostBreakPending() {
  return gBreak != 0;
}

void HostExit(int code) {
  _exit(code);
}

void HostEndForReaderGone() {
  signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
  raise(SIGPIPE);
  _exit(128 + SIGPIPE);  // only if the signal could not end the process
}

namespace {

// True when the locale the user set (LC_ALL, LC_CTYPE or LANG) has UTF-8 as its
// character set. Asked once; the process's own locale is put back to "C" afterwards,
// so nothing else in the tool depends on the user's settings.
bool LocaleIsUtf8() {
  static int known = -1;
  if (known < 0) {
    known = 0;
    if (setlocale(LC_CTYPE, "") != nullptr) {
      const char* codeset = nl_langinfo(CODESET);
      known = codeset != nullptr &&
              (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    }
    setlocale(LC_CTYPE, "C");
  }
  return known == 1;
}

}  // namespace

bool HostIsTerminal(HostHandle handle) {
  return isatty(static_cast<int>(handle)) != 0;
}

HostTerminal HostTerminalOf(HostHandle handle) {
  if (isatty(static_cast<int>(handle)) == 0) return HostTerminal::kNone;
  return LocaleIsUtf8() ? HostTerminal::kUtf8 : HostTerminal::kNone;
}

// A POSIX host has no console of its own: a terminal takes bytes (kUtf8).
HostError HostWriteConsole(HostHandle, const char16_t*, std::uint32_t) {
  return 6;
}

// Arguments and paths are UTF-8 here, and a UTF-8 terminal takes them as they are.
bool HostIsLeadByte(unsigned char) {
  return false;
}

std::uint32_t HostTextToUtf16(const unsigned char* bytes, std::uint32_t size, char16_t* units) {
  std::uint32_t n = 0;
  std::uint32_t i = 0;
  while (i < size) {
    unsigned char lead = bytes[i];
    std::uint32_t length = lead < 0x80                    ? 1
                           : lead >= 0xC2 && lead <= 0xDF ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
    char32_t point = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
    bool good = length != 0 && i + length <= size;
    for (std::uint32_t k = 1; good && k < length; ++k) {
      good = (bytes[i + k] & 0xC0) == 0x80;
      point = point << 6 | (bytes[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and points past U+10FFFF are no characters.
    static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    good =
        good && point >= kLeast[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
    if (!good) {
      units[n++] = 0xFFFD;
      ++i;
      continue;
    }
    if (point >= 0x10000) {
      units[n++] = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      units[n++] = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      units[n++] = static_cast<char16_t>(point);
    }
    i += length;
  }
  return n;
}

std::uint32_t HostTextToUtf8(const unsigned char* bytes, std::uint32_t size, unsigned char* out) {
  for (std::uint32_t i = 0; i < size; ++i) out[i] = bytes[i];
  return size;
}

bool HostTextIsUtf8() {
  return true;
}

bool HostLocaleIsUtf8() {
#ifdef __EMSCRIPTEN__
  // The page's module: the page reads its standard streams as the Shift-JIS bytes.
  return false;
#else
  return LocaleIsUtf8();
#endif
}

#ifndef __EMSCRIPTEN__
// The reader's language from the environment, as the native tools read it (the page's
// module is in Japanese whatever its environment says, so it has no need of these).
namespace {

// The value of `name` when it is set and not empty, else null.
const char* SetValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// True when the locale name `name` (language[_territory][.codeset][@modifier]) is
// Japanese.
bool IsJapaneseName(const char* name) {
  return name[0] == 'j' && name[1] == 'a' &&
         (name[2] == '\0' || name[2] == '_' || name[2] == '.' || name[2] == '@' || name[2] == ':');
}

}  // namespace
#endif

bool HostReaderIsJapanese() {
#ifdef __EMSCRIPTEN__
  return true;  // the page is in Japanese
#else
  const char* locale = SetValue("LC_ALL");
  if (locale == nullptr) locale = SetValue("LC_MESSAGES");
  if (locale == nullptr) locale = SetValue("LANG");
  if (locale == nullptr) return false;  // the C locale
  bool c_locale = std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
                  std::strncmp(locale, "C.", 2) == 0;
  if (c_locale) return false;
  // LANGUAGE lists languages by preference; its first one is the reader's.
  if (const char* languages = SetValue("LANGUAGE")) return IsJapaneseName(languages);
  return IsJapaneseName(locale);
#endif
}

bool HostTakesSlashHelp() {
  return false;
}

std::int32_t HostEnvironment(const char* name, char* value, std::uint32_t capacity) {
  const char* found = std::getenv(name);
  if (found == nullptr) return -1;
  std::size_t length = std::strlen(found);
  std::memcpy(value, found, length < capacity ? length : capacity);
  return length > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(length);
}
