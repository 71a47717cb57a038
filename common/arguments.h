// The command-line arguments as the tools count them.
#pragma once

#include <cstdint>

#include "text/short_string.h"

// The arguments the host handed over, without those made only of bytes 0x00..0x20
// and, once TakeYesOption was called, without every "-y" and "--yes".
std::uint16_t ArgumentCount();
// Argument `i` (from 1), or the empty string when there are fewer than `i`.
PathText Argument(int i);
// For a tool that asks before it overwrites: from now on, "-y" and "--yes" anywhere on
// the command line are the option that answers every question yes (YesOptionGiven),
// not arguments. Until the next StartTool.
void TakeYesOption();
// True when the option was taken and given at least once.
bool YesOptionGiven();
// Forgets TakeYesOption (a new run starts).
void ForgetYesOption();
