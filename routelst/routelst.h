// routelst: writes the route listing named by its argument and TEVO_URT.DAT beside it
// back as a route source on standard output, such that routepak compiles that source
// to the same two files. Reads both files only; writes no file.
#pragma once

// The whole run after start-up, from the banner to the exit code: 0, 1 for a refusal,
// kExitFindings (common/errors.h) when it found something no route source can give
// (each finding reported on the error channel and kept as a comment line), 255 for a
// keyboard break, else an I/O error number. Never returns.
[[noreturn]] void RunRoutelst();
