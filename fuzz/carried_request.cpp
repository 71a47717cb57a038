#include "fuzz/carried_request.h"

#include "common/request_log.h"

namespace memory_host {

namespace {

// A place in the call's log: request `sub` of entry `entry`, whose bytes begin at
// `byte` of the slot's data.
struct Place {
  std::uint32_t entry;
  std::uint32_t sub;
  std::uint32_t byte;
};

// The first entry of the call's slot at or after `from`; the entry count when none.
std::uint32_t NextEntryOf(const request_log::HostCall& call, std::uint32_t from) {
  while (from < call.entry_count && call.entries[from].slot != call.slot) ++from;
  return from;
}

void Advance(const request_log::HostCall& call, Place& place) {
  place.byte += call.entries[place.entry].length;
  if (++place.sub == call.entries[place.entry].count) {
    place.sub = 0;
    place.entry = NextEntryOf(call, place.entry + 1);
  }
}

}  // namespace

bool CarriedRequest(std::uint32_t i, Carried* carried) {
  const request_log::HostCall& call = request_log::gHostCall;
  if (call.kind == request_log::HostCall::kSingle) {
    if (i != 0) return false;
    *carried = Carried{call.number, 0, 0, 0};
    return true;
  }
  if (call.kind != request_log::HostCall::kSlot) return false;
  // Walks from the first carried request; the host asks in order from 0, so the walk
  // resumes where the previous question left it.
  static std::uint32_t cached_i = 0;
  static Place cached{};
  if (i == 0 || i < cached_i) {
    cached_i = 0;
    std::uint32_t entry_start = 0;
    for (std::uint32_t e = NextEntryOf(call, 0); e < call.entry; e = NextEntryOf(call, e + 1)) {
      entry_start += static_cast<std::uint32_t>(call.entries[e].count) * call.entries[e].length;
    }
    cached = Place{call.entry, call.sub, entry_start + call.sub * call.entries[call.entry].length};
  }
  while (cached_i < i) {
    Advance(call, cached);
    ++cached_i;
  }
  if (cached.entry >= call.entry_count || cached.byte >= call.end) return false;
  const request_log::Entry& entry = call.entries[cached.entry];
  carried->number = entry.first + cached.sub;
  carried->offset = cached.byte > call.start ? cached.byte - call.start : 0;
  carried->before = cached.byte < call.start ? call.start - cached.byte : 0;
  carried->length = entry.length;
  return true;
}

}  // namespace memory_host
