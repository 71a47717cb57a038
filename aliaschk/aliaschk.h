// aliaschk: reads an alias source the way aliaspak reads it and reports, line by line
// on standard output, everything aliaspak would do in silence (cuts, section breaks,
// records made of lines meant as comments, numbers stored by their low bits, ignored
// tokens, duplicate codes). It writes no file.
#pragma once

// The whole run after start-up, from the banner to the exit code (0 nothing found,
// 2 findings, 1 a refusal); never returns.
[[noreturn]] void RunAliaschk();
