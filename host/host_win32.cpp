// The host backend for 64-bit Windows.
//
// Every call goes straight to Win32 handles: the C runtime's text translation never
// sees a byte. Names go through the ANSI API, so a name is exactly the bytes typed
// (Shift-JIS under code page 932). A source is opened shared for reading and
// writing, so a file another program has open is still read as usual; an output is
// opened with no sharing at all (held exclusively) and a listed file shared for
// reading only, so that another run meets a sharing violation (32) instead.
//
// The keyboard break arrives on a thread of its own (the console control handler);
// it sets the flag every call reports, and cancels a read the tool is waiting in.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "host/host_win32.h"

#include <windows.h>

#include "host/host.h"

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
// The standard handles as the process inherited them; a closed one is null, so that a
// handle value the system later gives to a file is never taken for it.
HANDLE gStandard[3] = {nullptr, nullptr, nullptr};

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

// The failure of a call on a file already open.
HostError LastError(bool writing) {
  return BreakOr(HostErrorFromWin32OnHandle(GetLastError(), writing));
}

// Attributes of the existing file or directory `name`, or INVALID_FILE_ATTRIBUTES.
DWORD AttributesOf(const char* name) {
  return GetFileAttributesA(name);
}

// 0 when `name` may be opened for writing (also when there is no such file yet); 5 for
// an existing directory or a file with the read-only attribute, neither of which is
// ever opened for writing (checked here because a privileged process on some hosts is
// not refused by the system itself); the failure when the host cannot tell.
HostError WritingTest(const char* name) {
  DWORD attributes = AttributesOf(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? kHostOk
                                                                        : Convert(code, false);
  }
  return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0 ? 5 : kHostOk;
}

DWORD ShareModeOf(HostHold hold) {
  switch (hold) {
    case HostHold::kExclusive:
      return 0;
    case HostHold::kShared:
      return FILE_SHARE_READ;
    case HostHold::kNone:
    default:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

// With `created` (and OPEN_ALWAYS), `*created` tells whether this open made the file.
HostError OpenWith(const char* name, DWORD access, DWORD disposition, HostHold hold,
                   HostHandle* handle, bool* created = nullptr) {
  *handle = kNoHandle;
  if (Broken()) return kHostBreak;
  HANDLE file = CreateFileA(name, access, ShareModeOf(hold), nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created != nullptr) {
    *created = file != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
  }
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
      return 162;  // HostWrite ends the tool before this is ever reported
    default:
      if (code == ERROR_SUCCESS) return 162;  // failed without saying why
      return code < 100 ? static_cast<HostError>(code) : 162;
  }
}

HostError HostErrorFromWin32OnHandle(unsigned long code, bool writing) {
  HostError error = HostErrorFromWin32(code, writing);
  return error == 2 || error == 3 ? 162 : error;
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
  const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    HANDLE standard = GetStdHandle(which[i]);
    if (standard == INVALID_HANDLE_VALUE) standard = nullptr;
    if (standard != nullptr && GetFileType(standard) == FILE_TYPE_UNKNOWN &&
        GetLastError() != NO_ERROR) {
      standard = nullptr;  // a value that names no open handle
    }
    gStandard[i] = standard;
  }
}

int HostArgumentCount() {
  return gArgc > 0 ? gArgc - 1 : 0;
}

const char* HostArgument(int i) {
  return i >= 1 && i < gArgc ? gArgv[i] : "";
}

HostHandle HostStandardHandle(int number) {
  if (gMainThread == nullptr) {  // before HostStart (a test of the backend alone)
    DWORD which = number == 0   ? STD_INPUT_HANDLE
                  : number == 1 ? STD_OUTPUT_HANDLE
                                : STD_ERROR_HANDLE;
    return FromHandle(GetStdHandle(which));
  }
  return FromHandle(gStandard[number >= 0 && number <= 2 ? number : 2]);
}

HostError HostProbe(const char* name, HostKind* kind) {
  *kind = HostKind::kDisk;
  HostHandle handle = kNoHandle;
  HostError error = OpenWith(name, GENERIC_READ, OPEN_EXISTING, HostHold::kNone, &handle);
  if (error != kHostOk) return error;
  error = HostKindOf(handle, kind);
  HostError closed = HostClose(handle);
  return error != kHostOk ? error : closed;
}

bool HostIsDirectory(const char* name) {
  DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HostError HostOpen(const char* name, HostAccess access, HostHold hold, HostHandle* handle) {
  *handle = kNoHandle;
  if (access == HostAccess::kRead) {
    return OpenWith(name, GENERIC_READ, OPEN_EXISTING, hold, handle);
  }
  HostError error = WritingTest(name);
  if (error != kHostOk) return BreakOr(error);
  return OpenWith(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, hold, handle);
}

HostError HostCreate(const char* name, HostCreation creation, HostHandle* handle, bool* created) {
  *handle = kNoHandle;
  *created = false;
  HostError error = WritingTest(name);
  if (error != kHostOk) return BreakOr(error);
  // A new file is made only where no file is (CREATE_NEW: a file that appeared since
  // is refused with 80, untouched), with the right to delete it through this handle.
  bool fresh = creation == HostCreation::kNew;
  error = OpenWith(name, GENERIC_READ | GENERIC_WRITE | (fresh ? DELETE : 0),
                   fresh ? CREATE_NEW : OPEN_ALWAYS, HostHold::kExclusive, handle, created);
  if (error != kHostOk) *created = false;
  return error;
}

// Windows names a new file when it makes it.
HostError HostPublish(HostHandle, const char*) {
  return BreakOr(kHostOk);
}

HostError HostDiscardCreated(HostHandle handle, const char*) {
  // Deleted through the run's own handle, which no other program could write through
  // (no sharing): the bytes deleted are none but this run's, and it wrote none. A file
  // opened without the right to delete it stays.
  FILE_DISPOSITION_INFO disposition;
  disposition.DeleteFile = TRUE;
  if (GetFileType(AsHandle(handle)) == FILE_TYPE_DISK) {
    SetFileInformationByHandle(AsHandle(handle), FileDispositionInfo, &disposition,
                               sizeof disposition);
  }
  return HostClose(handle);
}

HostError HostTruncate(HostHandle handle) {
  HANDLE file = AsHandle(handle);
  if (GetFileType(file) != FILE_TYPE_DISK) return BreakOr(kHostOk);  // nothing to empty
  LARGE_INTEGER start;
  start.QuadPart = 0;
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return LastError(false);
  if (!SetEndOfFile(file)) return LastError(true);
  return BreakOr(kHostOk);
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
    return BreakOr(HostErrorFromWin32OnHandle(code, false));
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
      DWORD code = GetLastError();
      if (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA) return kHostReaderGone;
      return BreakOr(HostErrorFromWin32OnHandle(code, true));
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
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return LastError(true);
  if (length >= size.QuadPart) return BreakOr(kHostOk);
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

HostError HostKindOf(HostHandle handle, HostKind* kind) {
  *kind = HostKind::kOther;
  DWORD type = GetFileType(AsHandle(handle));
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return LastError(false);
  *kind = type == FILE_TYPE_DISK   ? HostKind::kDisk
          : type == FILE_TYPE_CHAR ? HostKind::kCharacterDevice
          : type == FILE_TYPE_PIPE ? HostKind::kPipe
                                   : HostKind::kOther;
  return BreakOr(kHostOk);
}

bool HostWritesTo(int number, const char* name) {
  HANDLE standard = AsHandle(HostStandardHandle(number));
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  if (standard == nullptr || GetFileType(standard) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(standard, &a)) {
    return false;
  }
  HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(file, &b) != 0;
  CloseHandle(file);
  return known && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

HostError HostSameFile(const char* first, const char* second, bool* same) {
  *same = false;
  // Opened for no access at all, which is enough to ask for the identity, and with
  // backup semantics so that a directory is found the same way as a file. The Win32
  // code of a failure, or ERROR_SUCCESS.
  const auto identify = [](const char* name, BY_HANDLE_FILE_INFORMATION* info) -> DWORD {
    HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD code = GetFileInformationByHandle(file, info) != 0 ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    return code;
  };
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  DWORD code = identify(second, &b);
  // A name that does not exist is no file yet, so not the other one. (Two missing names
  // are not told apart further here: a link to a missing file is not followed.)
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return BreakOr(kHostOk);
  if (code != ERROR_SUCCESS) return BreakOr(Convert(code, false));
  code = identify(first, &a);
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return BreakOr(kHostOk);
  if (code != ERROR_SUCCESS) return BreakOr(Convert(code, false));
  *same = a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
          a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  return BreakOr(kHostOk);
}

bool HostBreakPending() {
  return Broken();
}

void HostExit(int code) {
  ExitProcess(static_cast<UINT>(code));
}

void HostEndForReaderGone() {
  ExitProcess(static_cast<UINT>(kExitReaderGone));
}

bool HostIsTerminal(HostHandle handle) {
  return IsConsole(AsHandle(handle));
}

HostTerminal HostTerminalOf(HostHandle handle) {
  return IsConsole(AsHandle(handle)) ? HostTerminal::kConsole : HostTerminal::kNone;
}

HostError HostWriteConsole(HostHandle handle, const char16_t* units, std::uint32_t count) {
  // A pending break does not refuse the write, as for HostWrite.
  std::uint32_t done = 0;
  while (done < count) {
    DWORD n = 0;
    if (!WriteConsoleW(AsHandle(handle), reinterpret_cast<const wchar_t*>(units + done),
                       count - done, &n, nullptr)) {
      return LastError(true);
    }
    if (n == 0) break;
    done += n;
  }
  return BreakOr(kHostOk);
}

bool HostIsLeadByte(unsigned char byte) {
  return IsDBCSLeadByteEx(CP_ACP, byte) != 0;
}

std::uint32_t HostTextToUtf16(const unsigned char* bytes, std::uint32_t size, char16_t* units) {
  if (size == 0) return 0;
  // Without MB_ERR_INVALID_CHARS a byte that does not decode becomes the code page's
  // default character rather than failing the whole conversion.
  int n =
      MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(size),
                          reinterpret_cast<wchar_t*>(units), static_cast<int>(size));
  if (n > 0) return static_cast<std::uint32_t>(n);
  for (std::uint32_t i = 0; i < size; ++i) units[i] = bytes[i] < 0x80 ? bytes[i] : 0xFFFD;
  return size;
}

std::uint32_t HostTextToUtf8(const unsigned char* bytes, std::uint32_t size, unsigned char* out) {
  // Through UTF-16: one unit at most per byte, and at most 3 UTF-8 bytes per unit (a
  // surrogate pair, from two bytes or more, gives 4).
  // A stream hands at most one buffer (128 bytes) at a time.
  constexpr std::uint32_t kMostUnits = 512;
  wchar_t units[kMostUnits];
  if (size == 0 || size > kMostUnits) return 0;
  int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes),
                              static_cast<int>(size), units, static_cast<int>(size));
  int m = n > 0 ? WideCharToMultiByte(CP_UTF8, 0, units, n, reinterpret_cast<char*>(out),
                                      static_cast<int>(3 * size), nullptr, nullptr)
                : 0;
  if (m > 0) return static_cast<std::uint32_t>(m);
  std::uint32_t k = 0;
  for (std::uint32_t i = 0; i < size; ++i) {
    if (bytes[i] < 0x80) {
      out[k++] = bytes[i];
    } else {  // U+FFFD
      out[k++] = 0xEF;
      out[k++] = 0xBF;
      out[k++] = 0xBD;
    }
  }
  return k;
}

bool HostTextIsUtf8() {
  return GetACP() == CP_UTF8;
}

bool HostLocaleIsUtf8() {
  return GetACP() == CP_UTF8;
}

bool HostReaderIsJapanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

bool HostTakesSlashHelp() {
  return true;
}

std::int32_t HostEnvironment(const char* name, char* value, std::uint32_t capacity) {
  wchar_t wide_name[64];
  std::uint32_t i = 0;
  for (; name[i] != '\0' && i + 1 < 64; ++i) wide_name[i] = static_cast<wchar_t>(name[i]);
  wide_name[i] = L'\0';
  wchar_t units[256];
  SetLastError(ERROR_SUCCESS);
  DWORD length = GetEnvironmentVariableW(wide_name, units, 256);
  if (length == 0) {
    // An empty value and a missing variable both read as 0 units: the error tells them apart.
    return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? -1 : 0;
  }
  // A value longer than the buffer: its length (with the terminator) is all that is told.
  if (length >= 256) {
    for (std::uint32_t k = 0; k < capacity; ++k) value[k] = '?';
    return static_cast<std::int32_t>(length - 1);
  }
  for (DWORD k = 0; k < length && k < capacity; ++k) {
    value[k] = units[k] < 0x80 ? static_cast<char>(units[k]) : '?';
  }
  return static_cast<std::int32_t>(length);
}
