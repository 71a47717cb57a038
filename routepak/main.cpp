#include "common/io.h"
#include "text/routines.h"
#include "frame/prologue.h"
#include "routepak/routepak.h"

int main(int argc, char** argv) {
  StartTool(argc, argv);
  OpenErrorChannel();
  RunRoutepak();
}
