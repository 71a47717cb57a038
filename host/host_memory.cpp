// The host backend over an in-memory file system (see host_memory.h).
#include "host/host_memory.h"

#include <cstdlib>
#include <cstring>

#include "host/host.h"

namespace memory_host {
namespace {

struct OpenFile {
  std::string name;
  std::size_t position = 0;
  bool writable = false;
  bool named = true;  // false for a file HostCreate made new and HostPublish not yet named
  bool renamed_over = false;  // its name now means another file: it reads `old_bytes`
  std::string old_bytes;
};

Machine gMachine;
// Standard handles 0 to 2 are never entered here, which is why closing or truncating one answers
// 6.
std::map<HostHandle, OpenFile> gOpen;
HostHandle gNextHandle = 3;
std::size_t gInputPosition = 0;
std::vector<std::string> gArguments;
CarriedRequests gCarried = nullptr;

constexpr HostError kNotFound = 2;
constexpr HostError kPathNotFound = 3;
constexpr HostError kInvalidAccess = 12;
constexpr HostError kInvalidHandle = 6;
constexpr HostError kDiskFull = 101;
constexpr HostError kGeneralFailure = 162;

bool InMissingDirectory(const char* name) {
  return std::strchr(name, '/') != nullptr;
}

// Counts the model requests the call carries (see SetCarriedRequests: request number
// n has index n - 1); the fault's error when it is set for one of them, else 0.
// `*at` is the offset in the call's bytes where the failing request begins. A call the
// layer makes for itself carries no request: it is neither counted nor failed.
// With a fault of a whole call (fault_call, fault_short), the call fails as a whole
// (`*at` 0) or, for a short write, `*short_write` is set and `*at` tells how many bytes
// it takes.
// The rename of Machine::rename_at, once its request is met.
void RenameOver(const Carried& first) {
  if (gMachine.rename_at < 0 || gMachine.renamed) return;
  if (static_cast<long long>(first.number) - 1 < gMachine.rename_at) return;
  gMachine.renamed = true;
  for (auto& [handle, open] : gOpen) {
    if (open.name != gMachine.rename_name || open.renamed_over || open.writable) continue;
    open.renamed_over = true;
    open.old_bytes = gMachine.files[open.name];
    gMachine.renamed_over_open = true;
  }
  gMachine.files[gMachine.rename_name] = gMachine.rename_bytes;
}

// The bytes a handle open on a file reads.
const std::string& BytesOf(OpenFile& open) {
  return open.renamed_over ? open.old_bytes : gMachine.files[open.name];
}

HostError Fault(const char* kind, std::uint32_t size = 0, std::uint32_t* at = nullptr,
                bool* short_write = nullptr) {
  Carried carried{};
  if (gCarried != nullptr && gCarried(0, &carried)) RenameOver(carried);
  long long first = -1;  // the first request the call carries
  for (std::uint32_t i = 0; gCarried != nullptr && gCarried(i, &carried); ++i) {
    long long index = static_cast<long long>(carried.number) - 1;
    if (static_cast<std::size_t>(index) + 1 > gMachine.requests) gMachine.requests = index + 1;
    if (first < 0) first = index;
    if (gMachine.fault_at < 0) continue;
    if (gMachine.fault_call || gMachine.fault_short) {
      if (gMachine.fault_spent || index != gMachine.fault_at) continue;
      if (gMachine.fault_short && short_write == nullptr) continue;
      gMachine.fault_spent = true;
      gMachine.fault_met = true;
      gMachine.fault_kind = kind;
      if (gMachine.fault_call) {
        gMachine.fault_met_at = first;
        if (at != nullptr) *at = 0;
        return gMachine.fault_error;
      }
      gMachine.fault_met_at = index;
      std::uint32_t length = carried.length != 0 ? carried.length : size;
      std::uint32_t half = length / 2;
      *at = carried.offset + (carried.before < half ? half - carried.before : 0);
      *short_write = true;
      return kHostOk;
    }
    if (index == gMachine.fault_at || (gMachine.fault_lasting && index > gMachine.fault_at)) {
      if (!gMachine.fault_met || index < gMachine.fault_met_at) {
        gMachine.fault_kind = kind;
        gMachine.fault_met_at = index;
      }
      gMachine.fault_met = true;
      if (at != nullptr) {
        *at = carried.offset;
        if (gMachine.fault_partial) {
          // The first half of the request's bytes arrive, wherever the call begins.
          std::uint32_t length = carried.length != 0 ? carried.length : size;
          std::uint32_t half = length / 2;
          if (carried.before < half) *at += half - carried.before;
        }
      }
      return gMachine.fault_error;
    }
  }
  return kHostOk;
}

// Counts files only; captured output and error take no disk room.
std::size_t DiskUse() {
  std::size_t use = 0;
  for (const auto& file : gMachine.files) use += file.second.size();
  return use;
}

// 0 for a name a file may be opened as, else why not.
HostError Lookup(const char* name, bool create) {
  // Tested first, so a held name answers 32 even when no such file is in the map.
  if (gMachine.held.count(name) != 0) return kHostSharingViolation;
  if (InMissingDirectory(name)) return kPathNotFound;
  if (!create && gMachine.files.count(name) == 0) return kNotFound;
  return kHostOk;
}

HostHandle Open(const char* name, bool writable) {
  HostHandle handle = gNextHandle++;
  gOpen[handle] = OpenFile{name, 0, writable, true, false, {}};
  return handle;
}

// Appends to `sink` what fits below `limit`; 101 when not all of it did.
HostError Store(std::string& sink, std::size_t at, const char* bytes, std::uint32_t size,
                std::size_t limit, std::uint32_t* done, bool on_disk = false) {
  // The test for `at >= limit` keeps the unsigned subtraction from wrapping. With limit 100 and
  // position 90, 10 bytes fit.
  std::size_t room = at >= limit ? 0 : limit - at;
  if (on_disk && gMachine.disk_limit != kUnlimited) {
    // Bytes written inside the file take no more room; those behind its end do.
    std::size_t use = DiskUse();
    std::size_t end = sink.size();
    std::size_t free = use >= gMachine.disk_limit ? 0 : gMachine.disk_limit - use;
    // With 5 bytes free and a file of 20, a write at 15 may take 5 inside the file plus 5 more, so
    // 10. A write at 22 first spends 2 on the gap and may take 3.
    std::size_t disk_room = at <= end ? end - at + free : free > at - end ? free - (at - end) : 0;
    if (disk_room < room) room = disk_room;
  }
  std::size_t n = size < room ? size : room;
  // Grows the file only when the write ends past it, so a write inside never shortens it. A gap
  // before `at` is filled with zero bytes.
  if (sink.size() < at + n) sink.resize(at + n, '\0');
  std::memcpy(sink.data() + at, bytes, n);
  *done = static_cast<std::uint32_t>(n);
  return n < size ? kDiskFull : kHostOk;
}

}  // namespace

Machine& Current() {
  return gMachine;
}

void SetCarriedRequests(CarriedRequests carried) {
  gCarried = carried;
}

// Leaves the machine's files and captured output in place, so they can be examined after the run,
// and leaves the handle counter running.
void EndRun() {
  gOpen.clear();
  gInputPosition = 0;
}

}  // namespace memory_host

using memory_host::gMachine;
using memory_host::gOpen;

void HostStart(int argc, char** argv) {
  memory_host::gArguments.assign(argv, argv + argc);
  memory_host::gInputPosition = 0;
}

int HostArgumentCount() {
  return memory_host::gArguments.empty() ? 0 : static_cast<int>(memory_host::gArguments.size()) - 1;
}

// An index out of range gives an empty string, never null. The pointer holds until the next
// HostStart replaces the arguments.
const char* HostArgument(int i) {
  return i >= 1 && i < static_cast<int>(memory_host::gArguments.size())
             ? memory_host::gArguments[static_cast<std::size_t>(i)].c_str()
             : "";
}

HostHandle HostStandardHandle(int number) {
  return number;
}

HostError HostProbe(const char* name, HostKind* kind) {
  *kind = HostKind::kDisk;
  if (HostError fault = memory_host::Fault("exists")) return fault;
  if (HostError error = memory_host::Lookup(name, false)) return error;
  if (gMachine.pipes.count(name) != 0) *kind = HostKind::kPipe;
  return kHostOk;
}

bool HostIsDirectory(const char*) {
  return false;
}

// The hold is ignored: conflicts come only from the names in `held`, and two opens within a run do
// not exclude each other.
HostError HostOpen(const char* name, HostAccess access, HostHold, HostHandle* handle) {
  *handle = kNoHandle;
  if (HostError fault = memory_host::Fault("open")) return fault;
  if (HostError error = memory_host::Lookup(name, false)) return error;
  *handle = memory_host::Open(name, access == HostAccess::kReadWrite);
  return kHostOk;
}

HostError HostCreate(const char* name, HostCreation creation, HostHandle* handle, bool* created) {
  *handle = kNoHandle;
  *created = false;
  if (HostError fault = memory_host::Fault("create")) return fault;
  if (HostError error = memory_host::Lookup(name, true)) return error;
  bool exists = gMachine.files.count(name) != 0;
  if (creation == HostCreation::kNew) {
    // A nameless file, as POSIX O_TMPFILE makes one: it is named by HostPublish.
    if (exists) return kHostFileExists;
    *created = true;
    *handle = memory_host::Open(name, true);
    gOpen[*handle].named = false;
    return kHostOk;
  }
  *created = !exists;
  gMachine.files[name];  // created where missing, its bytes kept
  *handle = memory_host::Open(name, true);
  return kHostOk;
}

HostError HostPublish(HostHandle handle, const char* name) {
  if (HostError fault = memory_host::Fault("empty")) return fault;
  auto open = gOpen.find(handle);
  if (open == gOpen.end() || !open->second.writable) return memory_host::kInvalidHandle;
  if (open->second.named) return kHostOk;
  if (gMachine.files.count(name) != 0) return kHostFileExists;
  gMachine.files[name];
  open->second.named = true;
  return kHostOk;
}

HostError HostTruncate(HostHandle handle) {
  if (HostError fault = memory_host::Fault("empty")) return fault;
  auto open = gOpen.find(handle);
  // A handle opened for reading only gets the same error as an unknown one.
  if (open == gOpen.end() || !open->second.writable) return memory_host::kInvalidHandle;
  gMachine.files[open->second.name].clear();
  open->second.position = 0;
  return kHostOk;
}

HostError HostRead(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done) {
  *done = 0;
  if (HostError fault = memory_host::Fault("read")) return fault;
  const std::string* source = nullptr;
  std::size_t* position = nullptr;
  if (handle == 0) {
    source = &gMachine.input;
    position = &memory_host::gInputPosition;
  } else if (auto open = gOpen.find(handle); open != gOpen.end()) {
    source = &memory_host::BytesOf(open->second);
    position = &open->second.position;
  } else {
    return memory_host::kInvalidHandle;
  }
  if (*position < source->size()) {
    std::size_t left = source->size() - *position;
    std::size_t n = size < left ? size : left;
    std::memcpy(buffer, source->data() + *position, n);
    *position += n;
    *done = static_cast<std::uint32_t>(n);
  }
  return kHostOk;
}

namespace memory_host {
namespace {

// Kept apart from HostWrite so that a cut write can store its part without the fault being asked a
// second time.
HostError WriteBytes(HostHandle handle, const void* buffer, std::uint32_t size,
                     std::uint32_t* done) {
  *done = 0;
  const char* bytes = static_cast<const char*>(buffer);
  // Standard output has no position of its own: each write is appended at the end, up to
  // `output_limit`.
  if (handle == 1) {
    return memory_host::Store(gMachine.output, gMachine.output.size(), bytes, size,
                              gMachine.output_limit, done);
  }
  if (handle == 2) {
    return memory_host::Store(gMachine.error, gMachine.error.size(), bytes, size,
                              memory_host::kUnlimited, done);
  }
  auto open = gOpen.find(handle);
  if (open == gOpen.end() || !open->second.writable) return memory_host::kInvalidHandle;
  HostError error = memory_host::Store(gMachine.files[open->second.name], open->second.position,
                                       bytes, size, gMachine.file_limit, done, true);
  // Advances by what was stored, not by what was asked, so after a partial write the position is
  // just behind the last byte taken.
  open->second.position += *done;
  // Counts failed and partial writes too, once they reach a writable file. The counter is at least
  // 1 here, so `kill_after` 0 never matches. The run itself goes on; only the copy shows the kill.
  if (++gMachine.file_writes == gMachine.kill_after) gMachine.killed_files = gMachine.files;
  return error;
}

}  // namespace
}  // namespace memory_host

HostError HostWrite(HostHandle handle, const void* buffer, std::uint32_t size,
                    std::uint32_t* done) {
  *done = 0;
  std::uint32_t at = 0;
  bool short_write = false;
  HostError fault = memory_host::Fault("write", size, &at, &short_write);
  // Has to come before the test of `fault`, which is 0 for a short write as well.
  if (short_write) return memory_host::WriteBytes(handle, buffer, at, done);
  if (fault == kHostOk) return memory_host::WriteBytes(handle, buffer, size, done);
  // The requests before the failing one arrive; that one does nothing.
  HostError error = at == 0 ? kHostOk : memory_host::WriteBytes(handle, buffer, at, done);
  // A full disk met while storing the earlier requests wins over the set fault, because it struck
  // first.
  return error != kHostOk ? error : fault;
}

HostError HostSeek(HostHandle handle, std::int64_t offset, HostOrigin origin,
                   std::int64_t* position) {
  if (HostError fault = memory_host::Fault("seek")) return fault;
  auto open = gOpen.find(handle);
  if (open == gOpen.end()) {
    return handle >= 0 && handle <= 2 ? memory_host::kGeneralFailure : memory_host::kInvalidHandle;
  }
  std::int64_t base = origin == HostOrigin::kStart ? 0
                      : origin == HostOrigin::kCurrent
                          ? static_cast<std::int64_t>(open->second.position)
                          : static_cast<std::int64_t>(memory_host::BytesOf(open->second).size());
  if (base + offset < 0) return memory_host::kInvalidAccess;
  open->second.position = static_cast<std::size_t>(base + offset);
  *position = base + offset;
  return kHostOk;
}

HostError HostClose(HostHandle handle) {
  if (HostError fault = memory_host::Fault("close")) return fault;
  // A fault returns before this, so a close that failed leaves the handle open.
  if (gOpen.erase(handle) == 0) return memory_host::kInvalidHandle;
  return kHostOk;
}

HostError HostDiscardCreated(HostHandle handle, const char*) {
  // A file made new is nameless until it is published, and so goes with its handle; a
  // named one stays, as on POSIX.
  if (gOpen.erase(handle) == 0) return memory_host::kInvalidHandle;
  return kHostOk;
}

HostError HostCutTo(HostHandle handle, std::int64_t length) {
  auto open = gOpen.find(handle);
  if (open == gOpen.end() || !open->second.writable) return memory_host::kInvalidHandle;
  std::string& file = gMachine.files[open->second.name];
  // A negative length, or one at or past the end, changes nothing and still succeeds.
  if (length >= 0 && static_cast<std::size_t>(length) < file.size()) {
    file.resize(static_cast<std::size_t>(length));
  }
  return kHostOk;
}

bool HostIsCharacterDevice(HostHandle) {
  return false;
}

bool HostIsTerminal(HostHandle) {
  return false;
}

HostError HostKindOf(HostHandle handle, HostKind* kind) {
  auto open = gOpen.find(handle);
  *kind = open != gOpen.end() && gMachine.pipes.count(open->second.name) == 0 ? HostKind::kDisk
                                                                              : HostKind::kPipe;
  return kHostOk;
}

// Standard output and standard error are captured apart from every file.
bool HostWritesTo(int, const char*) {
  return false;
}

// The memory host has no terminal: every standard stream gets its bytes unchanged.
HostTerminal HostTerminalOf(HostHandle) {
  return HostTerminal::kNone;
}

HostError HostWriteConsole(HostHandle, const char16_t*, std::uint32_t) {
  return 6;
}

bool HostIsLeadByte(unsigned char) {
  return false;
}

std::uint32_t HostTextToUtf16(const unsigned char* bytes, std::uint32_t size, char16_t* units) {
  // Works byte by byte, so a character of two bytes in UTF-8 becomes two U+FFFD units.
  for (std::uint32_t i = 0; i < size; ++i) units[i] = bytes[i] < 0x80 ? bytes[i] : 0xFFFD;
  return size;
}

std::uint32_t HostTextToUtf8(const unsigned char* bytes, std::uint32_t size, unsigned char* out) {
  for (std::uint32_t i = 0; i < size; ++i) out[i] = bytes[i];
  return size;
}

// The memory host's runs write today's bytes and read as a Japanese reader.
bool HostTextIsUtf8() {
  return false;
}

bool HostLocaleIsUtf8() {
  return false;
}

bool HostReaderIsJapanese() {
  return true;
}

bool HostTakesSlashHelp() {
  return false;
}

std::int32_t HostEnvironment(const char* name, char* value, std::uint32_t capacity) {
  auto found = gMachine.environment.find(name);
  if (found == gMachine.environment.end()) return -1;
  const std::string& text = found->second;
  // No terminating zero is added. A value of 10 bytes with capacity 4 copies 4 and returns 10,
  // which tells the caller it was cut.
  std::memcpy(value, text.data(), text.size() < capacity ? text.size() : capacity);
  return static_cast<std::int32_t>(text.size());
}

HostError HostSameFile(const char* first, const char* second, bool* same) {
  *same = false;
  if (HostError fault = memory_host::Fault("same")) return fault;
  *same = std::strcmp(first, second) == 0 && gMachine.files.count(first) != 0;
  return kHostOk;
}

bool HostBreakPending() {
  return false;
}

void HostExit(int code) {
  // The exception unwinds the tool's frames, so destructors run here that a real process exit
  // would skip.
  throw memory_host::MemoryExit{code};
}

void HostEndForReaderGone() {
  throw memory_host::MemoryExit{128 + 13};  // as the default action of SIGPIPE shows
}
