// Which model requests the host call in progress carries, as the layer tells them
// (request_log::Carried), in the in-memory host's terms: for that host, which numbers
// faults by the model's requests.
#pragma once

#include <cstdint>

#include "host/host_memory.h"

namespace memory_host {

// The `i`-th (from 0) of the model requests that the host call in progress performs,
// in order; false past the last one. A call the layer makes for itself carries none.
bool CarriedRequest(std::uint32_t i, Carried* carried);

}  // namespace memory_host
