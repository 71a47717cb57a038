#include "common/io.h"
#include "frame/prologue.h"
#include "routelst/routelst.h"
#include "text/routines.h"

int main(int argc, char** argv) {
  StartTool(argc, argv);
  OpenErrorChannel();
  RunRoutelst();
}
