/*
 * Hands the command line and RunRoutepak, which ends the process itself, to ToolMain.
 */
#include "frame/prologue.h"
#include "routepak/routepak.h"
#include "text/routines.h"

int main(int argc, char** argv) {
  ToolMain(argc, argv, RunRoutepak);
}
