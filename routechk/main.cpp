#include "common/io.h"
#include "text/routines.h"
#include "frame/prologue.h"
#include "routechk/routechk.h"

int main(int argc, char** argv) {
  StartTool(argc, argv);
  OpenErrorChannel();
  RunRoutechk();
}
