/*
 * Copies the request layer's answer, field by field, into the host's own type.
 */
#include "fuzz/carried_request.h"

#include "common/request_log.h"

namespace memory_host {

bool CarriedRequest(std::uint32_t i, Carried* carried) {
  request_log::CarriedRequest request{};
  // On false, `*carried` is left as it was.
  if (!request_log::Carried(i, &request)) return false;
  *carried = Carried{request.number, request.offset, request.before, request.length};
  return true;
}

}  // namespace memory_host
