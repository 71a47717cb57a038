/*
 * Starts the tool, opens the error channel, then runs the check.
 */
#include "aliaschk/aliaschk.h"
#include "common/io.h"
#include "frame/prologue.h"
#include "text/routines.h"

int main(int argc, char** argv) {
  StartTool(argc, argv);
  OpenErrorChannel();
  RunAliaschk();
}
