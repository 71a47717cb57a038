// Loaded into a tool under test with LD_PRELOAD: the first flock or fstat (whichever
// TEVO_TEST_ENOENT_ONCE names, as "flock:NAME" or "fstat:NAME"; "fstat:NAME@N" for the
// N-th) on an open file whose last name part is NAME fails with ENOENT, as on a file
// system that lost the file while it was open; every other call goes to the C library
// unchanged.
#include <dlfcn.h>
#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool gStruck = false;
int gSeen = 0;  // calls on the named file so far

// True (once) when `call` on `fd` is the one to fail.
bool StrikesNow(const char* call, int fd) {
  const char* fault = std::getenv("TEVO_TEST_ENOENT_ONCE");
  if (gStruck || fault == nullptr || fd < 3) return false;
  std::size_t length = std::strlen(call);
  if (std::strncmp(fault, call, length) != 0 || fault[length] != ':') return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n < 0) return false;
  path[n] = '\0';
  const char* slash = std::strrchr(path, '/');
  const char* name = fault + length + 1;
  const char* at = std::strchr(name, '@');
  std::size_t name_length = at == nullptr ? std::strlen(name) : static_cast<std::size_t>(at - name);
  const char* base = slash == nullptr ? path : slash + 1;
  if (std::strlen(base) != name_length || std::strncmp(base, name, name_length) != 0) return false;
  if (++gSeen < (at == nullptr ? 1 : std::atoi(at + 1))) return false;
  gStruck = true;
  return true;
}

}  // namespace

extern "C" int flock(int fd, int operation) {
  using Flock = int (*)(int, int);
  static Flock real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
  if (StrikesNow("flock", fd)) {
    errno = ENOENT;
    return -1;
  }
  return real(fd, operation);
}

extern "C" int fstat(int fd, struct stat* info) {
  using Fstat = int (*)(int, struct stat*);
  static Fstat real = reinterpret_cast<Fstat>(dlsym(RTLD_NEXT, "fstat"));
  if (StrikesNow("fstat", fd)) {
    errno = ENOENT;
    return -1;
  }
  return real(fd, info);
}
