/*
 * Filters the host's argument list afresh on each call, so counts and positions shift as soon as
 * gYesTaken, the only state kept here, changes.
 */
#include "common/arguments.h"

#include <cstring>

#include "host/host.h"

namespace {

bool gYesTaken = false;

bool IsArgument(const char* text) {
  for (; *text != '\0'; ++text) {
    // Unsigned, so that bytes from 0x80 up count where char is signed.
    if (static_cast<unsigned char>(*text) > 0x20) return true;
  }
  return false;
}

bool IsYesOption(const char* text) {
  return std::strcmp(text, "-y") == 0 || std::strcmp(text, "--yes") == 0;
}

// True for the host's argument `k` when it counts as an argument.
bool Counts(int k) {
  const char* text = HostArgument(k);
  return IsArgument(text) && !(gYesTaken && IsYesOption(text));
}

}  // namespace

std::uint16_t ArgumentCount() {
  std::uint16_t count = 0;
  for (int i = 1; i <= HostArgumentCount(); ++i) {
    // Holds at 0xFFFF instead of wrapping to 0.
    if (Counts(i) && count < 0xFFFF) ++count;
  }
  return count;
}

PathText Argument(int i) {
  int seen = 0;
  for (int k = 1; k <= HostArgumentCount(); ++k) {
    // `seen` moves only on counted arguments: with the option taken, "-y a b" gives "b" for `i` =
    // 2.
    if (Counts(k) && ++seen == i) return PathText(HostArgument(k));
  }
  return PathText();
}

void TakeYesOption() {
  gYesTaken = true;
}

bool YesOptionGiven() {
  if (!gYesTaken) return false;
  for (int k = 1; k <= HostArgumentCount(); ++k) {
    if (IsYesOption(HostArgument(k))) return true;
  }
  return false;
}

void ForgetYesOption() {
  gYesTaken = false;
}
