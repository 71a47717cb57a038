// Which model requests the host call in progress carries, read from the layer's
// published description of it (request_log::gHostCall): for the in-memory host, which
// numbers faults by the model's requests.
#pragma once

#include <cstdint>

#include "host/host_memory.h"

namespace memory_host {

// The `i`-th (from 0) of the model requests that the host call in progress performs,
// in order; false past the last one. A call the layer makes for itself carries none.
bool CarriedRequest(std::uint32_t i, Carried* carried);

}  // namespace memory_host
