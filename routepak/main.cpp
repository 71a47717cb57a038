/*
 * Starts routepak, whose run ends the process itself.
 */
#include "common/io.h"
#include "common/routines.h"
#include "frame/prologue.h"
#include "routepak/routepak.h"

int main(int argc, char** argv) {
  StartTool(argc, argv);
  // Must precede the run, which writes its warnings there.
  OpenErrorChannel();
  RunRoutepak();
}
