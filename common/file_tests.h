// Questions about files by name, answered as results: nothing is opened or changed,
// no status is set but a halt (common/io_status.h). The tool frame turns the answers
// into refusals or stops (frame/prologue.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "host/host.h"

// Whether `name` is a file that exists and can be opened for reading: 0 when it is,
// else the host's answer (2 or 3 no such file, 32 held by another run, 5 a directory,
// other numbers: the host could not tell). With a failure already pending, that
// failure's number, and nothing is asked.
// `*kind` (when given) tells what the file is when it exists (HostProbe).
std::uint16_t ProbeFile(std::string_view name, HostKind* kind = nullptr);
// True when standard output (1) or the error channel (2) writes to the file `name`
// (HostWritesTo). A question the layer asks for itself: no model request, no status.
bool WritesToStandard(int number, std::string_view name);
// Sets `*same` when both names exist and denote one and the same file (also through
// another spelling or a link); returns 0, or the host's failure when it cannot tell.
HostError TestSameFile(std::string_view first, std::string_view second, bool* same);
