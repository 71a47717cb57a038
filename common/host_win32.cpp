// The host backend for 64-bit Windows.
//
// Every call goes straight to Win32 handles: the C runtime's text translation never
// sees a byte. Names go through the ANSI API, so a name is exactly the bytes typed
// (Shift-JIS under code page 932). Files are opened shared for reading and writing,
// so a file another program has open is still read and written as usual.
//
// The keyboard break arrives on a thread of its own (the console control handler);
// it sets the flag every call reports, and cancels a read the tool is waiting in.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "common/host_win32.h"

#include <windows.h>

#include "common/host.h"

namespace {

int gArgc = 0;
char** gArgv = nullptr;
volatile LONG gBreak = 0;
// Set together with gBreak; a console read that came back empty waits on it briefly,
// since the break notification runs on its own thread and may lag behind the read.
HANDLE gBreakEvent = nullptr;
// The thread that called HostStart, and whether it is waiting in a read now: that
// read is cancelled at a break.
HANDLE gMainThread = nullptr;
volatile LONG gReading = 0;

constexpr DWORD kBreakGraceMs = 200;

bool Broken() {
  return InterlockedCompareExchange(&gBreak, 0, 0) != 0;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&gBreak, 1);
  if (gBreakEvent != nullptr) SetEvent(gBreakEvent);
  // A read waiting on a pipe does not return by itself at a break (unlike one on the
  // console): cancel it, so the break is reported as soon as it happens. Writes are
  // left alone: what they deliver is still wanted.
  if (gMainThread != nullptr && InterlockedCompareExchange(&gReading, 0, 0) != 0) {
    CancelSynchronousIo(gMainThread);
  }
  return TRUE;
}

HANDLE AsHandle(HostHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}
HostHandle FromHandle(HANDLE handle) {
  return reinterpret_cast<HostHandle>(handle);
}

HostError Convert(DWORD code, bool writing) {
  return HostErrorFromWin32(code, writing);
}

HostError BreakOr(HostError error) {
  return Broken() ? kHostBreak : error;
}

HostError LastError(bool writing) {
  return BreakOr(Convert(GetLastError(), writing));
}

// Attributes of the existing file or directory `name`, or INVALID_FILE_ATTRIBUTES.
DWORD AttributesOf(const char* name) {
  return GetFileAttributesA(name);
}

// True for an existing directory, or for a file with the read-only attribute: neither
// is ever opened for writing. Checked here because a privileged process on some hosts
// is not refused by the system itself.
bool RefusesWriting(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

HostError OpenWith(const char* name, DWORD access, DWORD disposition, HostHandle* handle) {
  *handle = kNoHandle;
  if (Broken()) return kHostBreak;
  HANDLE file = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened at all.
    DWORD attributes = AttributesOf(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return BreakOr(5);
    }
    return BreakOr(Convert(code, false));
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return BreakOr(5);
  }
  *handle = FromHandle(file);
  return BreakOr(kHostOk);
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

// The MS-DOS numbers below 100 are the Win32 ones; the rest are folded onto the few
// numbers the tools know. A write to a pipe nobody reads is a general failure, as it
// is for the POSIX backend, and not a full disk.
HostError HostErrorFromWin32(unsigned long code, bool writing) {
  switch (code) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return writing ? 101 : 162;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return 3;
    case ERROR_NEGATIVE_SEEK:
      return 12;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return 162;
    default:
      if (code == ERROR_SUCCESS) return 162;  // failed without saying why
      return code < 100 ? static_cast<HostError>(code) : 162;
  }
}

void HostStart(int argc, char** argv) {
  gArgc = argc;
  gArgv = argv;
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  // Failures are reported to the tool as error numbers, never as a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  gBreakEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gMainThread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  // A process started with the keyboard break disabled gets it back, as a POSIX
  // process that inherited SIGINT ignored does when the handler is installed.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int HostArgumentCount() {
  return gArgc > 0 ? gArgc - 1 : 0;
}

const char* HostArgument(int i) {
  return i >= 1 && i < gArgc ? gArgv[i] : "";
}

HostHandle HostStandardHandle(int number) {
  DWORD which = number == 0 ? STD_INPUT_HANDLE : number == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  return FromHandle(GetStdHandle(which));
}

HostError HostOpen(const char* name, HostAccess access, HostHandle* handle) {
  if (access == HostAccess::kRead) return OpenWith(name, GENERIC_READ, OPEN_EXISTING, handle);
  if (RefusesWriting(AttributesOf(name))) {
    *handle = kNoHandle;
    return BreakOr(5);
  }
  return OpenWith(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, handle);
}

HostError HostCreate(const char* name, HostHandle* handle) {
  if (RefusesWriting(AttributesOf(name))) {
    *handle = kNoHandle;
    return BreakOr(5);
  }
  return OpenWith(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, handle);
}

HostError HostRead(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done) {
  *done = 0;
  if (Broken()) return kHostBreak;
  HANDLE file = AsHandle(handle);
  DWORD n = 0;
  InterlockedExchange(&gReading, 1);
  if (Broken()) {  // pressed just now, before the handler could see this read
    InterlockedExchange(&gReading, 0);
    return kHostBreak;
  }
  BOOL read = ReadFile(file, buffer, size, &n, nullptr);
  InterlockedExchange(&gReading, 0);
  if (!read) {
    DWORD code = GetLastError();
    if (code == ERROR_OPERATION_ABORTED && IsConsole(file)) {
      WaitForSingleObject(gBreakEvent, kBreakGraceMs);
    }
    // The writer of a pipe went away: that is the end of the input, not a failure.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return BreakOr(kHostOk);
    return BreakOr(Convert(code, false));
  }
  // A break pressed during a console read ends the read with nothing; the
  // notification may still be on its way.
  if (n == 0 && IsConsole(file)) WaitForSingleObject(gBreakEvent, kBreakGraceMs);
  *done = n;
  return BreakOr(kHostOk);
}

HostError HostWrite(HostHandle handle, const void* buffer, std::uint32_t size,
                    std::uint32_t* done) {
  *done = 0;
  // A pending break does not refuse the write: the end sequence that the break
  // starts must still deliver what standard output holds. It is reported behind it.
  const char* bytes = static_cast<const char*>(buffer);
  while (*done < size) {
    DWORD n = 0;
    if (!WriteFile(AsHandle(handle), bytes + *done, size - *done, &n, nullptr)) {
      return LastError(true);
    }
    if (n == 0) break;
    *done += n;
  }
  return BreakOr(kHostOk);
}

HostError HostSeek(HostHandle handle, std::int64_t offset, HostOrigin origin,
                   std::int64_t* position) {
  DWORD method = origin == HostOrigin::kStart     ? FILE_BEGIN
                 : origin == HostOrigin::kCurrent ? FILE_CURRENT
                                                  : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER result;
  if (!SetFilePointerEx(AsHandle(handle), distance, &result, method)) return LastError(false);
  *position = result.QuadPart;
  return BreakOr(kHostOk);
}

HostError HostClose(HostHandle handle) {
  if (!CloseHandle(AsHandle(handle))) return LastError(true);
  return BreakOr(kHostOk);
}

HostError HostCutTo(HostHandle handle, std::int64_t length) {
  HANDLE file = AsHandle(handle);
  LARGE_INTEGER here;
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(file, zero, &here, FILE_CURRENT)) return LastError(false);
  LARGE_INTEGER end;
  end.QuadPart = length;
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    return LastError(true);
  }
  if (!SetFilePointerEx(file, here, nullptr, FILE_BEGIN)) return LastError(false);
  return BreakOr(kHostOk);
}

bool HostIsCharacterDevice(HostHandle handle) {
  return GetFileType(AsHandle(handle)) == FILE_TYPE_CHAR;
}

bool HostSameFile(const char* first, const char* second) {
  // Opened for no access at all, which is enough to ask for the identity, and with
  // backup semantics so that a directory is found the same way as a file.
  const auto identify = [](const char* name, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(file, info) != 0;
    CloseHandle(file);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  return identify(first, &a) && identify(second, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool HostBreakPending() {
  return Broken();
}

void HostExit(int code) {
  ExitProcess(static_cast<UINT>(code));
}
