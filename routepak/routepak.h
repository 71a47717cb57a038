// routepak: compiles a route source text into the route listing TEVO_USD.RT and the
// route data file TEVO_URT.DAT, both in the directory of the source.
#pragma once

// The whole run after start-up, from the banner to the exit code; never returns.
[[noreturn]] void RunRoutepak();
