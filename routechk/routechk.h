// routechk: reads a route source the way routepak reads it and reports, line by line on
// standard output, everything routepak would do in silence or only warn about (cuts,
// dropped tokens, wrapped numbers, ignored lines). It writes no file.
#pragma once

// The whole run after start-up, from the banner to the exit code (0 nothing found,
// 2 findings, 1 a refusal); never returns.
[[noreturn]] void RunRoutechk();
