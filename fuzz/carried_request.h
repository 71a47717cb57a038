// Which model requests the host call in progress carries, read from the layer's
// published description of it (request_log::gHostCall): for the in-memory host, which
// numbers faults by the model's requests.
#pragma once

#include <cstdint>

namespace memory_host {

// One model request a host call carries: its number, the offset in the call's bytes
// where its part begins, how many of its bytes went to the host in an earlier call
// (standard output's rest after a short write), and its length (0: all of the call).
struct Carried {
  std::uint32_t number;
  std::uint32_t offset;
  std::uint32_t before;
  std::uint32_t length;
};

// The `i`-th (from 0) of the model requests that the host call in progress performs,
// in order; false past the last one. A call the layer makes for itself carries none.
bool CarriedRequest(std::uint32_t i, Carried* carried);

}  // namespace memory_host
