// The host backend: the only code that talks to the operating system.
//
// Each call returns 0 on success or an error number in the tools' own numbering
// (2 file not found, 3 path not found, 4 too many open files, 5 access denied,
// 6 invalid handle, 12 invalid access, 32 sharing violation, 101 disk write error,
// 162 general failure).
// The host's own error codes are converted here, once, and never reach the tools.
// Only a call by name answers 2 or 3: a "no such file" from a call on a file already
// open (its hold, its kind, a read or write) is 162, so that it never passes for an
// absent file.
// kHostBreak reports that the user pressed the keyboard break during the call;
// kHostReaderGone that a write went to a pipe whose reader has closed it.
//
// Holds. A file a run writes is held exclusively from the moment it is opened, and
// a file a lister reads is held shared: another run's open of a file held against
// it fails with 32 (sharing violation) and changes nothing. POSIX takes advisory
// whole-file locks (flock) on the open file, Win32 passes share modes; where the
// file system cannot lock at all, the open goes on without a hold. A hold ends when
// its handle is closed or the process ends.
// One backend is linked into a tool: host_posix.cpp or host_win32.cpp, or the
// in-memory host_memory.cpp of the tests and fuzz targets.
#pragma once

#include <cstdint>

using HostHandle = std::intptr_t;
using HostError = std::uint16_t;

inline constexpr HostError kHostOk = 0;
inline constexpr HostError kHostBreak = 0xFFFF;
inline constexpr HostError kHostReaderGone = 0xFFFE;
inline constexpr HostError kHostSharingViolation = 32;
inline constexpr HostError kHostFileExists = 80;  // a file appeared where the run found none
inline constexpr HostHandle kNoHandle = -1;

enum class HostAccess { kRead, kReadWrite };
// How an opened file is held against other runs (see Holds above).
enum class HostHold { kNone, kShared, kExclusive };
enum class HostOrigin { kStart, kCurrent, kEnd };

// Prepares the process: binary standard streams, the keyboard-break notification,
// no signal for exceeding a file-size limit (the write then fails as a full disk).
// Keeps the arguments for HostArgumentCount/HostArgument.
void HostStart(int argc, char** argv);

// Number of command-line arguments after the program name, and argument `i` (from 1).
int HostArgumentCount();
const char* HostArgument(int i);

// Handle 0, 1 or 2 as the process inherited it. A file the backend opens never takes
// the place of one of them, even when the caller started the process with it closed:
// a closed standard handle stays closed (its use fails with 6).
HostHandle HostStandardHandle(int number);

// What a name or an open handle is: a file on a disk, a character device (a terminal,
// the null device), a pipe (a FIFO, or an unnamed pipe), or anything else (a socket,
// a block device).
enum class HostKind : std::uint8_t { kDisk, kCharacterDevice, kPipe, kOther };
// Tells whether `name` is a file that exists and can be opened for reading: 0 when it
// is, with `*kind` what it is; else the failure (2 or 3 when there is no such file, 32
// when another run holds it exclusively, 5 for a directory, any other number when the
// host could not tell). A file on a disk is opened and closed again; anything else is
// only looked at, never opened (an open would wait for a FIFO's writer, or take its
// bytes from the open that reads them). Nothing is changed and nothing stays held. For
// a name that does not exist, 3 also tells that a file could not be created there (a
// link into a folder that does not exist) and 5 that the folder cannot be written (a
// read-only file system).
HostError HostProbe(const char* name, HostKind* kind);
// True when `name` names a directory (for the words a terminal gets about an input
// that is no file); false for anything else and whenever the host cannot tell.
bool HostIsDirectory(const char* name);
// Opens an existing file (never a directory: that is error 5), held as `hold` says.
HostError HostOpen(const char* name, HostAccess access, HostHold hold, HostHandle* handle);
// Opens the file for reading and writing and holds it exclusively; an existing file
// keeps its bytes until HostTruncate. A file without write permission (the read-only
// attribute) is refused with 5, and so is a name whose permissions the host cannot
// tell: it is never guessed writable. `*created` tells that this call made the file
// (false for a file that existed, and on failure).
// kEither creates the file where it is missing. kNew makes a new file only, for a name
// the run found absent: a file of that name that appeared since is another program's
// and is refused with kHostFileExists, untouched. Where the host can, the new file has
// no name yet (POSIX O_TMPFILE): it gets it at HostPublish, so that a run stopped
// before has published nothing; elsewhere it is made under its name at once.
enum class HostCreation : std::uint8_t { kEither, kNew };
HostError HostCreate(const char* name, HostCreation creation, HostHandle* handle, bool* created);
// Gives the file HostCreate made with kNew on `handle` the name `name`, which must
// still be free (else kHostFileExists, and the file stays nameless); a file that has
// its name already is left as it is. The file is empty (nothing was written to it).
HostError HostPublish(HostHandle handle, const char* name);
// Closes `handle`, a file that HostCreate made as `name` and that nothing was written
// to, and takes it away where that cannot touch another program's bytes: a file not
// yet published simply goes with its handle; on Windows the file is deleted through
// the run's own handle, which kept every other program from writing it; a file
// published under its name on POSIX is left there, empty, since no call there can
// remove a name only while it is still this run's file.
HostError HostDiscardCreated(HostHandle handle, const char* name);
// Empties the file open on `handle` to 0 bytes and moves its position to the start.
HostError HostTruncate(HostHandle handle);
// One read request of up to `size` bytes; `*done` bytes arrived (0 at the end).
HostError HostRead(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done);
// One write request; `*done` bytes were taken. A full device is 101; a pipe whose
// reader has gone is kHostReaderGone (see HostEndForReaderGone).
HostError HostWrite(HostHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* done);
// Moves the file position; `*position` is the new one, in bytes from the start.
HostError HostSeek(HostHandle handle, std::int64_t offset, HostOrigin origin,
                   std::int64_t* position);
HostError HostClose(HostHandle handle);
// True when the handle is a character device (a terminal, the null device).
bool HostIsCharacterDevice(HostHandle handle);
// True when the handle is a terminal a person reads, whatever its character set:
// POSIX a tty, Windows a console. A file, a pipe and the null device are none.
bool HostIsTerminal(HostHandle handle);
// Sets `*kind` to what the open `handle` is (a file on a disk can be read again from
// its start after a seek); the failure when the host cannot tell.
HostError HostKindOf(HostHandle handle, HostKind* kind);
// True when `name` is a file on a disk that the standard handle `number` (1 or 2)
// writes to, whatever the spelling or link: writing the file would mix the run's own
// messages into it. False when either cannot be asked (no such file, a closed handle):
// then they cannot be one file the run writes twice.
bool HostWritesTo(int number, const char* name);
// Sets `*same` to true when both names exist and denote the same file (not just the
// same spelling), or when neither exists and creating either would make the same file
// (POSIX follows the links at the end of each name; Win32 tells no two missing names
// apart); to false otherwise, also when only one of them exists. Returns the failure,
// with `*same` false, when the host cannot tell (it never guesses).
HostError HostSameFile(const char* first, const char* second, bool* same);

// How a handle shows text to a person: kNone for a file, a pipe, any other device or a
// terminal whose character set is not Unicode (bytes then go out unchanged); kUtf8
// for a terminal in a UTF-8 locale (POSIX: a tty with a UTF-8 LC_CTYPE); kConsole for
// a console that is written in UTF-16 with HostWriteConsole (Windows).
enum class HostTerminal : std::uint8_t { kNone, kUtf8, kConsole };
HostTerminal HostTerminalOf(HostHandle handle);
// Writes `count` UTF-16 units to the console `handle` (kConsole only).
HostError HostWriteConsole(HostHandle handle, const char16_t* units, std::uint32_t count);
// True when the user's locale writes text in UTF-8, for a standard stream that is no
// terminal (a pipe, a file): POSIX the character set of LC_CTYPE as setlocale and
// nl_langinfo(CODESET) report it (the C locale is none), Windows the process's ANSI
// code page 65001. False where the locale's character set is Shift-JIS or anything else.
bool HostLocaleIsUtf8();
// True when the user reads messages in Japanese: POSIX the locale of messages as gettext
// finds it (LANGUAGE, then LC_ALL, LC_MESSAGES and LANG; LANGUAGE is passed over in the
// C locale), Windows the user's UI language. False for the C locale and for any other
// language.
bool HostReaderIsJapanese();
// True when `byte` begins a double-byte character of the host's own (ANSI) code page,
// in which arguments and paths come; always false where that is UTF-8 (POSIX).
bool HostIsLeadByte(unsigned char byte);
// Converts `size` bytes in the host's own code page into UTF-16 units (at most one per
// byte) and returns their number; bytes that do not decode become U+FFFD.
std::uint32_t HostTextToUtf16(const unsigned char* bytes, std::uint32_t size, char16_t* units);
// Converts `size` bytes in the host's own code page into UTF-8 (at most 3 bytes per
// byte) and returns their number: unchanged where that code page is UTF-8 (POSIX).
std::uint32_t HostTextToUtf8(const unsigned char* bytes, std::uint32_t size, unsigned char* out);
// True when the host's own text (arguments, paths; see HostTextToUtf8) is UTF-8, so
// that any character can be written as host text: POSIX, and Windows with the ANSI
// code page 65001.
bool HostTextIsUtf8();
// True when the host's own programs also take "/?" as a request for help (Windows).
bool HostTakesSlashHelp();
// The value of the environment variable `name` (ASCII): its first `capacity` bytes go
// to `value` and its whole length is returned; -1 when the variable is not set. A
// character of the value outside ASCII comes as '?' (Windows, where values are UTF-16).
std::int32_t HostEnvironment(const char* name, char* value, std::uint32_t capacity);

// True once the keyboard break has been pressed (it is reported by the next call).
bool HostBreakPending();

// Ends the process with `code` at once.
[[noreturn]] void HostExit(int code);
// Ends the process at once, with no report, because its output pipe has no reader:
// on POSIX by the default action of SIGPIPE, as the host's own tools end; on Windows
// with exit code kExitReaderGone.
[[noreturn]] void HostEndForReaderGone();
// The exit code on Windows of a tool whose output pipe lost its reader: 141, the
// number a POSIX shell shows for a tool ended by SIGPIPE.
inline constexpr int kExitReaderGone = 141;

// Cuts the file open on `handle` to its first `length` bytes (never longer than it is);
// the position is left where it was.
HostError HostCutTo(HostHandle handle, std::int64_t length);
