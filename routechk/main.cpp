/*
 * Start-up and the error channel come before the run, which never returns here.
 */
#include "common/io.h"
#include "common/routines.h"
#include "frame/prologue.h"
#include "routechk/routechk.h"

int main(int argc, char** argv) {
  StartTool(argc, argv);
  OpenErrorChannel();
  RunRoutechk();
}
