#include "common/io.h"
#include "frame/prologue.h"
#include "routechk/routechk.h"
#include "text/routines.h"

int main(int argc, char** argv) {
  StartTool(argc, argv);
  OpenErrorChannel();
  RunRoutechk();
}
