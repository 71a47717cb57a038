#include "aliaspak/aliaspak.h"
#include "common/io.h"
#include "text/routines.h"
#include "frame/prologue.h"

int main(int argc, char** argv) {
  StartTool(argc, argv);
  OpenErrorChannel();
  RunAliaspak();
}
