/*
 * Numbers the host's arguments afresh, passing over the blank ones, for both counting and
 * fetching.
 */
#include "common/arguments.h"

#include "host/host.h"

namespace {

bool IsArgument(const char* text) {
  for (; *text != '\0'; ++text) {
    // Without the cast, a byte such as 0x83 could be negative and pass for blank.
    if (static_cast<unsigned char>(*text) > 0x20) return true;
  }
  return false;
}

}  // namespace

std::uint16_t ArgumentCount() {
  std::uint16_t count = 0;
  for (int i = 1; i <= HostArgumentCount(); ++i) {
    if (IsArgument(HostArgument(i)) && count < 0xFFFF) ++count;
  }
  return count;
}

PathText Argument(int i) {
  int seen = 0;
  for (int k = 1; k <= HostArgumentCount(); ++k) {
    if (IsArgument(HostArgument(k)) && ++seen == i) return PathText(HostArgument(k));
  }
  return PathText();
}
