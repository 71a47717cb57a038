#include "frame/prologue.h"
#include "routechk/routechk.h"

int main(int argc, char** argv) {
  ToolMain(argc, argv, RunRoutechk);
}
