// What the page asks of the module besides the tools' runs, each as one run of its own
// (argv[1] names it, standard input holds the text): a text's Shift-JIS form and the
// certain fix of a finding. The answers are the
// language server's (lsp/source_facts.h), so the page and the editors fix alike.
#pragma once

// Runs the service `name` names with `args` (those behind the name) and returns its
// exit code; -1 when `name` names no service.
int RunPageService(const char* name, int argc, char** argv);
