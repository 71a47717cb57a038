// The server on a byte stream: a reader thread takes the framed messages off the input
// as they come, the caller's thread hands them to the server in order and publishes
// the diagnostics of changed documents once no message came for `debounce_ms`, and
// never while messages wait: the changes that came during a check are applied
// together, then checked once (with the default of 0 ms that is the whole debounce, so
// a single edit is answered at once). Every byte written is a framed protocol message.
// Returns the exit code: the server's after "exit", 1 when the input ends first.
#pragma once

#include <cstdio>

#include "lsp/server.h"

inline constexpr int kDebounceMs = 0;

int ServeStreams(std::FILE* in, std::FILE* out, const ServerOptions& options,
                 int debounce_ms = kDebounceMs);
