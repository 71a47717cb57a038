// aliaspak: compiles an alias source text into the alias table file TEVO_USD.DAT in the
// directory of the source: a header record that counts the station aliases, then the
// station aliases, then the reading entries.
#pragma once

// The whole run after start-up, from the banner to the exit code; never returns.
[[noreturn]] void RunAliaspak();
