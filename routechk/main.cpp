/*
 * Starts routechk by handing the command line and RunRoutechk to ToolMain.
 */
#include "frame/prologue.h"
#include "routechk/routechk.h"
#include "text/routines.h"

int main(int argc, char** argv) {
  ToolMain(argc, argv, RunRoutechk);
}
