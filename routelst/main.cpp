#include "common/io.h"
#include "text/routines.h"
#include "frame/prologue.h"
#include "routelst/routelst.h"

int main(int argc, char** argv) {
  StartTool(argc, argv);
  OpenErrorChannel();
  RunRoutelst();
}
