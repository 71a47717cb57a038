#include "frame/prologue.h"
#include "routepak/routepak.h"

int main(int argc, char** argv) {
  ToolMain(argc, argv, RunRoutepak);
}
