// The host backend: the only code that talks to the operating system.
//
// Each call returns 0 on success or an error number in the tools' own numbering
// (2 file not found, 3 path not found, 4 too many open files, 5 access denied,
// 6 invalid handle, 12 invalid access, 101 disk write error, 162 general failure).
// The host's own error codes are converted here, once, and never reach the tools.
// kHostBreak reports that the user pressed the keyboard break during the call.
// Exactly one backend (host_posix.cpp or host_win32.cpp) is linked into a tool.
#pragma once

#include <cstdint>

using HostHandle = std::intptr_t;
using HostError = std::uint16_t;

inline constexpr HostError kHostOk = 0;
inline constexpr HostError kHostBreak = 0xFFFF;
inline constexpr HostHandle kNoHandle = -1;

enum class HostAccess { kRead, kReadWrite };
enum class HostOrigin { kStart, kCurrent, kEnd };

// Prepares the process: binary standard streams, the keyboard-break notification,
// no signal for exceeding a file-size limit (the write then fails as a full disk).
// Keeps the arguments for HostArgumentCount/HostArgument.
void HostStart(int argc, char** argv);

// Number of command-line arguments after the program name, and argument `i` (from 1).
int HostArgumentCount();
const char* HostArgument(int i);

// Handle 0, 1 or 2 as the process inherited it.
HostHandle HostStandardHandle(int number);

// Opens an existing file (never a directory: that is error 5).
HostError HostOpen(const char* name, HostAccess access, HostHandle* handle);
// Creates the file or empties an existing one, open for reading and writing. A file
// without write permission (the read-only attribute) is refused with 5.
HostError HostCreate(const char* name, HostHandle* handle);
// One read request of up to `size` bytes; `*done` bytes arrived (0 at the end).
HostError HostRead(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done);
// One write request; `*done` bytes were taken. A full device is 101.
HostError HostWrite(HostHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* done);
// Moves the file position; `*position` is the new one, in bytes from the start.
HostError HostSeek(HostHandle handle, std::int64_t offset, HostOrigin origin,
                   std::int64_t* position);
HostError HostClose(HostHandle handle);
// True when the handle is a character device (a terminal, the null device).
bool HostIsCharacterDevice(HostHandle handle);
// True when both names exist and denote the same file (not just the same spelling).
bool HostSameFile(const char* first, const char* second);

// True once the keyboard break has been pressed (it is reported by the next call).
bool HostBreakPending();

// Ends the process with `code` at once.
[[noreturn]] void HostExit(int code);

// Cuts the file open on `handle` to its first `length` bytes (never longer than it is);
// the position is left where it was.
HostError HostCutTo(HostHandle handle, std::int64_t length);
