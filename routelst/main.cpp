/*
 * Starts routelst by handing the command line and RunRoutelst to ToolMain.
 */
#include "frame/prologue.h"
#include "routelst/routelst.h"
#include "text/routines.h"

int main(int argc, char** argv) {
  ToolMain(argc, argv, RunRoutelst);
}
