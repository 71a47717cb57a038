#include "common/request_log.h"

#include <cstring>

#include "common/errors.h"
#include "text/bytes.h"

namespace {

#ifdef TEVO_REQUEST_MODE_MODEL
constexpr RequestMode kBuiltMode = RequestMode::kModel;
#else
constexpr RequestMode kBuiltMode = RequestMode::kCoalesced;
#endif

RequestMode gChosenMode = kBuiltMode;  // for the runs that start from now on

// Fixed sizes: three logged files (standard output and two more), two files read in large
// blocks, and the runs of logged requests. Nothing grows with the input. A test build
// may make them tiny (TEVO_REQUEST_LOG_SMALL), so that small inputs fill them.
constexpr std::uint32_t kSlots = 3;
constexpr std::uint32_t kReaders = 2;
#ifdef TEVO_REQUEST_LOG_SMALL
constexpr std::uint32_t kSlotBytes = 1024;
constexpr std::uint32_t kReadBytes = 2048;
constexpr std::uint32_t kEntries = 40;
constexpr std::uint32_t kMarks = 40;
#else
constexpr std::uint32_t kSlotBytes = 192 * 1024;
constexpr std::uint32_t kReadBytes = 256 * 1024;
constexpr std::uint32_t kEntries = 20480;
constexpr std::uint32_t kMarks = 20480;
#endif
constexpr std::uint32_t kNoSlot = 0xFF;
constexpr std::uint32_t kNoLimit = 0xFFFFFFFF;

// A file whose writes are logged. `position` and `length` are the host's, which are the
// model's up to the logged bytes; the logged bytes are appended behind `position`.
struct WriteSlot {
  HostHandle handle = kNoHandle;
  bool output = false;
  std::int64_t position = 0;
  std::int64_t length = 0;
  std::uint32_t count = 0;    // bytes logged
  std::uint32_t reached = 0;  // while playing: bytes from `position` the host has taken
};
unsigned char gSlotData[kSlots][kSlotBytes];

// A run of logged model requests with consecutive numbers from `first`, each `length`
// bytes, on one slot, their bytes back to back in the slot's data in log order.
struct Entry {
  std::uint32_t first;
  std::uint16_t count;
  std::uint16_t length;
  std::uint8_t slot;
  std::uint8_t held;  // bytes standard output held at these requests
};
Entry gEntries[kEntries];

// A place in the log: request `sub` of entry `entry`, whose bytes begin at `byte` of its
// slot's data.
struct Place {
  std::uint32_t entry;
  std::uint32_t sub;
  std::uint32_t byte;
};

// The host call in progress: none (a call the layer makes for itself, a seek to replay
// from, a cut), one request (`number`), or a played write of `slot` whose bytes
// [start, end) in the slot's data begin in request `sub` of entry `entry`.
struct HostCall {
  enum Kind : std::uint8_t { kNone, kSingle, kSlot };
  Kind kind = kNone;
  std::uint32_t number = 0;
  std::uint32_t slot = 0;
  std::uint32_t entry = 0;
  std::uint32_t sub = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // How far request_log::Carried has walked the carried requests: to request `walked`.
  std::uint32_t walked = 0;
  Place place{};
};

// A CheckIo that followed logged requests: every logged request numbered up to `number`
// and above the previous mark's belongs to it. Kept apart from the entries, so that a
// run of values goes on in one entry across the checks between them.
struct CheckMark {
  std::uint32_t number;
  std::uint16_t unit;
  std::uint16_t site;
};
CheckMark gMarks[kMarks];

// A file read in large blocks: its data holds the host's bytes from the model's position
// on; `short_block` tells that the host had no more to give when they were read.
struct ReadSlot {
  HostHandle handle = kNoHandle;
  std::uint32_t position = 0;
  std::uint32_t count = 0;
  bool short_block = false;
};
unsigned char gReadData[kReaders][kReadBytes];

unsigned char gHeldCopy[256];  // bytes standard output held at a failed request

// The state of the run in progress, in one place; Reset starts it afresh. The large
// arrays beside it (the slots' data, the entries, the read block) hold only what the
// counts here say is there.
struct LogRun {
  RequestMode mode = kBuiltMode;
  WriteSlot slots[kSlots];
  std::uint32_t entry_count = 0;
  std::uint32_t mark_count = 0;
  std::uint32_t last_logged = 0;  // the number of the latest logged request, 0 for none
  std::uint32_t last_marked = 0;  // the latest logged request a mark covers
  ReadSlot readers[kReaders];
  std::uint32_t number = 0;             // of the latest model request
  bool break_seen = false;              // a host call of a play reported the break
  HostHandle played_first = kNoHandle;  // the file every play writes first
  // The model requests the host call in progress carries (request_log::Carried).
  HostCall call;
};
LogRun gRun;

std::uint32_t Begin() {
  return ++gRun.number;
}

void CarrySingle() {
  gRun.call = HostCall{};
  gRun.call.kind = HostCall::kSingle;
  gRun.call.number = gRun.number;
}

void CarryNone() {
  gRun.call.kind = HostCall::kNone;
}

std::uint32_t SlotOf(HostHandle handle) {
  if (handle == kNoHandle) return kNoSlot;
  for (std::uint32_t s = 0; s < kSlots; ++s) {
    if (gRun.slots[s].handle == handle) return s;
  }
  return kNoSlot;
}

bool Ok(HostError error) {
  return error == kHostOk || error == kHostBreak;
}

// The first request of slot `s` at or after `from` in the log (sub 0); entry
// gRun.entry_count when there is none.
std::uint32_t NextEntryOf(std::uint32_t s, std::uint32_t from) {
  while (from < gRun.entry_count && gEntries[from].slot != s) ++from;
  return from;
}

std::uint32_t NumberAt(const Place& place) {
  return gEntries[place.entry].first + place.sub;
}

// Bytes of slot `s` logged by requests numbered below `limit`.
std::uint32_t BytesBefore(std::uint32_t s, std::uint32_t limit) {
  if (limit == kNoLimit) return gRun.slots[s].count;  // every logged request is below it
  std::uint32_t bytes = 0;
  for (std::uint32_t e = NextEntryOf(s, 0); e < gRun.entry_count; e = NextEntryOf(s, e + 1)) {
    const Entry& entry = gEntries[e];
    if (entry.first >= limit) break;
    std::uint32_t n = limit - entry.first < entry.count ? limit - entry.first : entry.count;
    bytes += n * entry.length;
  }
  return bytes;
}

// The request of slot `s` whose bytes hold slot byte `byte` (which lies below the
// slot's count).
Place Locate(std::uint32_t s, std::uint32_t byte) {
  Place place{NextEntryOf(s, 0), 0, 0};
  for (;;) {
    const Entry& entry = gEntries[place.entry];
    std::uint32_t size = static_cast<std::uint32_t>(entry.count) * entry.length;
    if (byte < place.byte + size) {
      place.sub = (byte - place.byte) / entry.length;
      place.byte += place.sub * entry.length;
      return place;
    }
    place.byte += size;
    place.entry = NextEntryOf(s, place.entry + 1);
  }
}

HostError SlotWrite(std::uint32_t s, const Place& from, std::uint32_t start, std::uint32_t end,
                    std::uint32_t* done) {
  gRun.call = HostCall{HostCall::kSlot, 0, s, from.entry, from.sub, start, end, 0, {}};
  HostError error = HostWrite(gRun.slots[s].handle, gSlotData[s] + start, end - start, done);
  CarryNone();
  if (error == kHostBreak) gRun.break_seen = true;
  return error;
}

// The failing request a slot's play met.
struct SlotFailure {
  std::uint32_t number;
  std::uint32_t entry;
  HostError error;
  std::uint32_t written;  // bytes of the request that the host took
};

// Plays the requests of slot `s` numbered below `limit` in one write. True when it did
// not take everything (`*failure`): nothing is written again. The request in which the
// write stopped is the model's failing request, with the bytes the host took of it and
// the host's error (101, a full disk, for a short write without one). So a host call
// that fails as a whole is the model's failure at the first request it carries.
bool PlaySlot(std::uint32_t s, std::uint32_t limit, SlotFailure* failure) {
  WriteSlot& slot = gRun.slots[s];
  std::uint32_t n = BytesBefore(s, limit);
  slot.reached = 0;
  if (n == 0) return false;
  Place start{NextEntryOf(s, 0), 0, 0};
  std::uint32_t done = 0;
  HostError error = SlotWrite(s, start, 0, n, &done);
  slot.reached = done;
  if (Ok(error) && done == n) return false;
  if (done >= n) {
    // Every byte arrived, yet the host reported a failure: the model met it in the last
    // request.
    Place last = Locate(s, n - 1);
    *failure = {NumberAt(last), last.entry, error, gEntries[last.entry].length};
    return true;
  }
  // A keyboard break that cut the write ends the run with the break at the request it
  // cut (the model's delivery in progress was cut the same way).
  Place cut = Locate(s, done);
  *failure = {NumberAt(cut), cut.entry, error == kHostOk ? HostError{kErrorDiskWrite} : error,
              done - cut.byte};
  return true;
}

void ClearLog() {
  for (WriteSlot& slot : gRun.slots) slot.count = 0;
  gRun.entry_count = 0;
  gRun.mark_count = 0;
  gRun.last_logged = 0;
  gRun.last_marked = 0;
}

// The check that followed logged request `number`, if one did.
const CheckMark* MarkOf(std::uint32_t number) {
  for (std::uint32_t m = 0; m < gRun.mark_count; ++m) {
    if (gMarks[m].number >= number) return &gMarks[m];
  }
  return nullptr;
}

// Plays every logged request. On a failure, restores the model's outcome at the
// earliest failing request in the files and returns true with what the layer above
// must apply in `*failure`.
bool PlayAll(request_log::PlayedFailure* played) {
  if (gRun.entry_count == 0) return false;
  std::uint32_t output = kNoSlot;
  std::uint32_t earliest = kNoLimit;
  SlotFailure found{};
  std::uint32_t failed_slot = kNoSlot;
  // The file played first, then the other files, standard output last: it cannot be
  // cut back, so it only gets the requests from before any failure.
  for (std::uint32_t pass = 0; pass < 3; ++pass) {
    for (std::uint32_t s = 0; s < kSlots; ++s) {
      const WriteSlot& slot = gRun.slots[s];
      std::uint32_t rank = slot.output ? 2 : slot.handle == gRun.played_first ? 0 : 1;
      if (slot.handle == kNoHandle || rank != pass) continue;
      if (gRun.slots[s].output) output = s;
      SlotFailure failure{};
      if (PlaySlot(s, earliest, &failure) && failure.number < earliest) {
        earliest = failure.number;
        found = failure;
        failed_slot = s;
      }
    }
  }
  for (std::uint32_t s = 0; s < kSlots; ++s) {
    WriteSlot& slot = gRun.slots[s];
    if (slot.handle == kNoHandle || slot.output) continue;
    std::int64_t model_end = slot.position + BytesBefore(s, earliest);
    if (s == failed_slot) model_end += found.written;
    std::int64_t host_end = slot.position + slot.reached;
    std::int64_t model_length = model_end > slot.length ? model_end : slot.length;
    if (host_end > model_length) {
      // The host took bytes of requests the model never made: cut them off again.
      CarryNone();
      HostCutTo(slot.handle, model_length);
      std::int64_t position = 0;
      HostSeek(slot.handle, model_end, HostOrigin::kStart, &position);
    }
    slot.position = model_end;
    if (model_length > slot.length) slot.length = model_length;
  }
  if (failed_slot == kNoSlot) {
    ClearLog();
    return false;
  }
  // A pipe whose reader went away (kHostReaderGone) is reported like any failure: the
  // layer above ends the run with it before anything else reaches the host.
  request_log::PlayedFailure failure{};
  const Entry& entry = gEntries[found.entry];
  failure.error = found.error;
  failure.number = found.number;
  if (const CheckMark* mark = MarkOf(found.number)) {
    failure.checked = true;
    failure.unit = mark->unit;
    failure.site = mark->site;
  }
  failure.on_output = failed_slot == output;
  failure.handle = gRun.slots[failed_slot].handle;
  if (!failure.on_output) {
    failure.held = entry.held;
    // The held bytes begin the first delivery of standard output behind the failed
    // request, if it was logged; else they still begin the stream's buffer.
    if (output != kNoSlot) {
      std::uint32_t before = BytesBefore(output, earliest);
      if (before < gRun.slots[output].count) {
        std::memcpy(gHeldCopy, gSlotData[output] + before, failure.held);
        failure.held_bytes = gHeldCopy;
      }
    }
  }
  ClearLog();
  gRun.number = found.number;
  *played = failure;
  return true;
}

// True when the played failure ends the run (the model stopped at its check, a break, a
// reader gone): then no further request is made or numbered.
bool EndsRun(const request_log::PlayedFailure& played) {
  return played.error != kHostOk &&
         (played.checked || played.error == kHostBreak || played.error == kHostReaderGone);
}

// Plays the log when coalescing; true when a played request failed (`*played`), so
// that the request that asked must not be made.
bool PlayFirst(request_log::PlayedFailure* played) {
  CarryNone();
  return PlayAll(played);
}

HostError TakeBreak(HostError error) {
  if (gRun.break_seen) {
    gRun.break_seen = false;
    return kHostBreak;
  }
  return error;
}

// The read slot of `handle`, or null (none in the model mode, where none is adopted).
ReadSlot* ReaderOf(HostHandle handle) {
  if (handle == kNoHandle) return nullptr;
  for (ReadSlot& reader : gRun.readers) {
    if (reader.handle == handle) return &reader;
  }
  return nullptr;
}

// Gives the host back the bytes read ahead of the model's position on the reader's file.
HostError ReturnReadAhead(ReadSlot& reader) {
  CarryNone();
  std::uint32_t unread = reader.count - reader.position;
  reader.position = reader.count = 0;
  if (unread == 0) return kHostOk;
  std::int64_t position = 0;
  return HostSeek(reader.handle, -static_cast<std::int64_t>(unread), HostOrigin::kCurrent,
                  &position);
}

// A write the host gets at once.
HostError WriteNow(std::uint32_t s, HostHandle handle, const void* buffer, std::uint32_t size,
                   std::uint32_t* done) {
  ReadSlot* reader = ReaderOf(handle);
  if (reader != nullptr) ReturnReadAhead(*reader);
  Begin();
  CarrySingle();
  HostError error = HostWrite(handle, buffer, size, done);
  CarryNone();
  if (s != kNoSlot) {
    gRun.slots[s].position += *done;
    if (gRun.slots[s].position > gRun.slots[s].length)
      gRun.slots[s].length = gRun.slots[s].position;
  }
  return error;
}

// Write, for every request its fast path does not take.
[[gnu::noinline]] request_log::Result WriteLogged(HostHandle handle, const void* buffer,
                                                  std::uint32_t size, std::uint32_t* done,
                                                  std::uint32_t held_output) {
  request_log::Result result;
  *done = 0;
  std::uint32_t s = SlotOf(handle);
  WriteSlot* slot = s == kNoSlot ? nullptr : &gRun.slots[s];
  bool appending = slot != nullptr && (slot->output || slot->position == slot->length);
  if (!appending || size > kSlotBytes || size == 0 || size > 0xFFFF) {
    if (PlayFirst(&result.played)) {
      *done = size;
      return result;
    }
    result.error = TakeBreak(WriteNow(s, handle, buffer, size, done));
    return result;
  }
  std::uint32_t held = slot->output ? 0 : held_output;
  Entry* last = gRun.entry_count > 0 ? &gEntries[gRun.entry_count - 1] : nullptr;
  bool merge = last != nullptr && last->slot == s && last->length == size &&
               last->first + last->count == gRun.number + 1 && last->count < 0xFFFF &&
               last->held == held;
  // A request is logged only with room for the check mark it may get.
  if (slot->count + size > kSlotBytes || (!merge && gRun.entry_count == kEntries) ||
      gRun.mark_count == kMarks) {
    if (PlayFirst(&result.played)) {
      *done = size;
      return result;
    }
    merge = false;
  }
  std::uint32_t number = Begin();
  gRun.last_logged = number;
  std::memcpy(gSlotData[s] + slot->count, buffer, size);
  slot->count += size;
  if (merge) {
    ++last->count;
  } else {
    gEntries[gRun.entry_count++] =
        Entry{number, 1, static_cast<std::uint16_t>(size), static_cast<std::uint8_t>(s),
              static_cast<std::uint8_t>(held)};
  }
  *done = size;
  result.error = TakeBreak(HostBreakPending() ? kHostBreak : kHostOk);
  return result;
}

// The host call of the request that Alone numbered last: it carries that request, and
// the calls after it carry none.
template <typename Call>
HostError Carrying(Call call) {
  CarrySingle();
  HostError error = call();
  CarryNone();
  return error;
}

// True when Alone's request is to be made: neither a played failure that ended the run
// nor a break stands before it.
bool Made(const request_log::Result& result) {
  return result.error != kHostBreak && !EndsRun(result.played);
}

}  // namespace

void SetRequestMode(RequestMode mode) {
  gChosenMode = mode;
}

RequestMode ChosenRequestMode() {
  return gChosenMode;
}

namespace request_log {

bool Carried(std::uint32_t i, CarriedRequest* carried) {
  HostCall& call = gRun.call;
  if (call.kind == HostCall::kSingle) {
    if (i != 0) return false;
    *carried = CarriedRequest{call.number, 0, 0, 0};
    return true;
  }
  if (call.kind != HostCall::kSlot) return false;
  // The walk starts at the first carried request and resumes where the previous
  // question left it.
  std::uint32_t& walked = call.walked;
  Place& place = call.place;
  if (i == 0 || i < walked) {
    walked = 0;
    std::uint32_t entry_start = 0;
    for (std::uint32_t e = NextEntryOf(call.slot, 0); e < call.entry;
         e = NextEntryOf(call.slot, e + 1)) {
      entry_start += static_cast<std::uint32_t>(gEntries[e].count) * gEntries[e].length;
    }
    place = Place{call.entry, call.sub, entry_start + call.sub * gEntries[call.entry].length};
  }
  for (; walked < i; ++walked) {
    place.byte += gEntries[place.entry].length;
    if (++place.sub == gEntries[place.entry].count) {
      place.sub = 0;
      place.entry = NextEntryOf(call.slot, place.entry + 1);
    }
  }
  if (place.entry >= gRun.entry_count || place.byte >= call.end) return false;
  const Entry& entry = gEntries[place.entry];
  carried->number = entry.first + place.sub;
  carried->offset = place.byte > call.start ? place.byte - call.start : 0;
  carried->before = place.byte < call.start ? call.start - place.byte : 0;
  carried->length = entry.length;
  return true;
}

void Reset() {
  gRun = LogRun{};
  gRun.mode = gChosenMode;
}

void AdoptForWriting(HostHandle handle, bool output) {
  if (gRun.mode == RequestMode::kModel || SlotOf(handle) != kNoSlot) return;
  for (WriteSlot& slot : gRun.slots) {
    if (slot.handle != kNoHandle) continue;
    slot = WriteSlot{};
    slot.handle = handle;
    slot.output = output;
    return;
  }
  // No slot free: the file's writes go to the host one by one.
}

void DisownForWriting(HostHandle handle) {
  std::uint32_t s = SlotOf(handle);
  if (s != kNoSlot && gRun.slots[s].count == 0) gRun.slots[s] = WriteSlot{};
}

void AdoptForReading(HostHandle handle) {
  if (gRun.mode == RequestMode::kModel || ReaderOf(handle) != nullptr) return;
  for (ReadSlot& reader : gRun.readers) {
    if (reader.handle != kNoHandle) continue;
    reader = ReadSlot{};
    reader.handle = handle;
    return;
  }
  // No read slot free: the file's reads go to the host one by one.
}

void PlayBeforeOtherFiles(HostHandle handle) {
  gRun.played_first = handle;
}

Result Alone() {
  Result result;
  if (PlayFirst(&result.played) && EndsRun(result.played)) return result;
  Begin();
  result.error = TakeBreak(kHostOk);
  return result;
}

Result Open(const char* name, HostAccess access, HostHold hold, HostHandle* handle) {
  Result result = Alone();
  if (Made(result)) result.error = Carrying([&] { return HostOpen(name, access, hold, handle); });
  return result;
}

Result Create(const char* name, HostCreation creation, HostHandle* handle, bool* created) {
  Result result = Alone();
  if (Made(result)) {
    result.error = Carrying([&] { return HostCreate(name, creation, handle, created); });
  }
  return result;
}

Result Publish(HostHandle handle, const char* name) {
  Result result = Alone();
  if (Made(result)) result.error = Carrying([&] { return HostPublish(handle, name); });
  return result;
}

Result Truncate(HostHandle handle) {
  Result result = Alone();
  if (Made(result)) result.error = Carrying([&] { return HostTruncate(handle); });
  return result;
}

Result Probe(const char* name, HostKind* kind) {
  Result result = Alone();
  if (Made(result)) result.error = Carrying([&] { return HostProbe(name, kind); });
  return result;
}

Result SameFile(const char* first, const char* second, bool* same) {
  Result result = Alone();
  if (Made(result)) result.error = Carrying([&] { return HostSameFile(first, second, same); });
  return result;
}

HostError WriteAlone(HostHandle handle, const void* buffer, std::uint32_t size,
                     std::uint32_t* done) {
  return Carrying([&] { return HostWrite(handle, buffer, size, done); });
}

HostError WriteConsoleAlone(HostHandle handle, const char16_t* units, std::uint32_t count) {
  return Carrying([&] { return HostWriteConsole(handle, units, count); });
}

Result Play() {
  Result result;
  PlayFirst(&result.played);
  result.error = TakeBreak(kHostOk);
  return result;
}

unsigned char* LogInPlace(HostHandle handle, std::uint32_t size, std::uint32_t count,
                          std::uint32_t held_output) {
  std::uint32_t s = SlotOf(handle);
  // Taken only where WriteLogged would log every request of the run as it comes, with
  // nothing to report: at the file's end, with room in the slot and the tables, and no
  // break to hand back. (size - 1 and count - 1 wrap for 0.)
  if (s == kNoSlot || size - 1 > 0xFFFE || count - 1 > 0xFFFE) return nullptr;
  WriteSlot& slot = gRun.slots[s];
  std::uint32_t total = size * count;  // below 2^32: both are below 2^16
  if (total > kSlotBytes - slot.count || (!slot.output && slot.position != slot.length) ||
      gRun.mark_count == kMarks || gRun.break_seen || HostBreakPending()) {
    return nullptr;
  }
  std::uint32_t held = slot.output ? 0 : held_output;
  std::uint32_t first = gRun.number + 1;
  std::uint32_t entries = gRun.entry_count;
  Entry* last = entries > 0 ? &gEntries[entries - 1] : nullptr;
  if (last != nullptr && last->first + last->count == first && last->slot == s &&
      last->length == size && last->held == held && last->count + count <= 0xFFFF) {
    last->count = static_cast<std::uint16_t>(last->count + count);
  } else if (entries < kEntries) {
    gEntries[entries] =
        Entry{first, static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(size),
              static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(held)};
    gRun.entry_count = entries + 1;
  } else {
    return nullptr;
  }
  // The run's numbers follow on from the latest request's, all in one step.
  unsigned char* to = gSlotData[s] + slot.count;
  slot.count += total;
  gRun.number += count;
  gRun.last_logged = gRun.number;
  return to;
}

bool ServeReads(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t count) {
  ReadSlot* reader = ReaderOf(handle);
  if (reader == nullptr || size == 0 || count == 0) return false;
  std::uint32_t unread = reader->count - reader->position;
  std::uint32_t total = size * count;
  if (count > 0xFFFF || size > 0xFFFF || total > unread || HostBreakPending()) return false;
  CopyBytes(buffer, gReadData[reader - gRun.readers] + reader->position, total);
  reader->position += total;
  gRun.number += count;
  return true;
}

Result Write(HostHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* done,
             std::uint32_t held_output) {
  // The common case first: a request the log takes as it stands.
  if (LogWrites(handle, buffer, size, 1, held_output)) {
    *done = size;
    return Result{};
  }
  return WriteLogged(handle, buffer, size, done, held_output);
}

Result Read(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done) {
  Result result;
  *done = 0;
  ReadSlot* reader = ReaderOf(handle);
  if (reader != nullptr && size > 0) {
    unsigned char* data = gReadData[reader - gRun.readers];
    std::uint32_t unread = reader->count - reader->position;
    bool serve = unread >= size || (unread > 0 && reader->short_block);
    if (!serve) {
      if (PlayFirst(&result.played)) return result;
      HostError back = ReturnReadAhead(*reader);
      Begin();
      CarrySingle();
      std::uint32_t block = kReadBytes / size * size;
      std::uint32_t got = 0;
      HostError error = Ok(back) ? HostRead(handle, data, block, &got) : back;
      if (!Ok(error)) {
        // The large block failed: that is the model's failure at the request that asked
        // (nothing is read again, nothing arrived).
        CarryNone();
        result.error = TakeBreak(error);
        return result;
      }
      CarryNone();
      reader->position = 0;
      reader->count = got;
      reader->short_block = got < block;
      std::uint32_t n = got < size ? got : size;
      std::memcpy(buffer, data, n);
      reader->position = n;
      *done = n;
      result.error = TakeBreak(error);
      return result;
    }
    Begin();
    std::uint32_t n = unread < size ? unread : size;
    std::memcpy(buffer, data + reader->position, n);
    reader->position += n;
    *done = n;
    result.error = HostBreakPending() ? kHostBreak : kHostOk;
    return result;
  }
  if (PlayFirst(&result.played)) return result;
  std::uint32_t s = SlotOf(handle);
  Begin();
  CarrySingle();
  HostError error = HostRead(handle, buffer, size, done);
  CarryNone();
  if (s != kNoSlot) gRun.slots[s].position += *done;
  result.error = TakeBreak(error);
  return result;
}

Result Seek(HostHandle handle, std::int64_t offset, HostOrigin origin, std::int64_t* position) {
  Result result;
  if (PlayFirst(&result.played) && EndsRun(result.played)) return result;
  ReadSlot* reader = ReaderOf(handle);
  if (reader != nullptr) {
    if (origin == HostOrigin::kCurrent) offset -= reader->count - reader->position;
    reader->position = reader->count = 0;
  }
  Begin();
  CarrySingle();
  HostError error = HostSeek(handle, offset, origin, position);
  CarryNone();
  std::uint32_t s = SlotOf(handle);
  if (s != kNoSlot && error == kHostOk) gRun.slots[s].position = *position;
  result.error = TakeBreak(error);
  return result;
}

Result Close(HostHandle handle) {
  Result result;
  if (PlayFirst(&result.played) && EndsRun(result.played)) return result;
  Begin();
  CarrySingle();
  HostError error = HostClose(handle);
  CarryNone();
  std::uint32_t s = SlotOf(handle);
  if (s != kNoSlot) gRun.slots[s] = WriteSlot{};
  if (ReadSlot* reader = ReaderOf(handle)) *reader = ReadSlot{};
  if (handle == gRun.played_first) gRun.played_first = kNoHandle;
  result.error = TakeBreak(error);
  return result;
}

void Checked(std::uint16_t unit, std::uint16_t site) {
  // One mark for the logged requests since the previous one (Write keeps room for it).
  if (gRun.last_logged == gRun.last_marked) return;
  gRun.last_marked = gRun.last_logged;
  // A full table of marks: the next write plays the log first.
  gMarks[gRun.mark_count++] = CheckMark{gRun.last_logged, unit, site};
}

}  // namespace request_log
