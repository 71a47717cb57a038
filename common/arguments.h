// The command-line arguments as the tools count them.
#pragma once

#include <cstdint>

#include "text/short_string.h"

// The arguments the host handed over, without those made only of bytes 0x00..0x20.
std::uint16_t ArgumentCount();
// Argument `i` (from 1), or the empty string when there are fewer than `i`.
PathText Argument(int i);
