/*
 * Hands the compiler's run to ToolMain as the tool's body.
 */
#include "aliaspak/aliaspak.h"
#include "frame/prologue.h"
#include "text/routines.h"

int main(int argc, char** argv) {
  ToolMain(argc, argv, RunAliaspak);
}
