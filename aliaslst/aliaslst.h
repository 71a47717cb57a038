// aliaslst: lists an alias table file on standard output, one tab-separated line per
// whole 28-byte record, the header record first. Reads the file only; writes no file.
#pragma once

// The whole run after start-up, from the banner to the exit code; never returns.
[[noreturn]] void RunAliaslst();
