// A small child for the Windows self-test of Run(), built like the tools (its
// arguments come from the same C runtime). Its first argument says what it does:
//   args     writes each further argument and '|' to stdout, its working directory
//            and a line end to stderr; exits 7
//   cat      copies stdin to stdout, then writes "done\n" to stderr; exits 3
//   quit     writes "quit\n" to stdout without reading stdin; exits 0
//   stdin    writes "closed\n" when it has no usable stdin handle, else "open\n"
//   prompt   writes "ok? " to stderr and reads stdin; at the keyboard break writes
//            "trapped\n" to stderr and exits 255, at the end of its input writes
//            "got:" and what it read to stdout and exits 0
//   sleep    waits 30 seconds
#include <windows.h>

#include <cstring>
#include <string>

namespace {

volatile LONG gBreak = 0;
HANDLE gMain = nullptr;

BOOL WINAPI OnBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&gBreak, 1);
  CancelSynchronousIo(gMain);
  return TRUE;
}

void Put(DWORD which, std::string_view bytes) {
  DWORD n = 0;
  WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
}

// Reads stdin to its end (or to the break).
std::string ReadInput() {
  std::string all;
  char buffer[4096];
  DWORD n = 0;
  while (!gBreak && ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr) &&
         n > 0) {
    all.append(buffer, n);
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "args") {
    for (int i = 2; i < argc; ++i) Put(STD_OUTPUT_HANDLE, std::string(argv[i]) + "|");
    char cwd[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    Put(STD_ERROR_HANDLE, std::string(cwd, n) + "\n");
    return 7;
  }
  if (mode == "cat") {
    Put(STD_OUTPUT_HANDLE, ReadInput());
    Put(STD_ERROR_HANDLE, "done\n");
    return 3;
  }
  if (mode == "quit") {
    Put(STD_OUTPUT_HANDLE, "quit\n");
    return 0;
  }
  if (mode == "stdin") {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD n = 0;
    char byte;
    const bool usable =
        in != nullptr && in != INVALID_HANDLE_VALUE &&
        (ReadFile(in, &byte, 1, &n, nullptr) || GetLastError() != ERROR_INVALID_HANDLE);
    Put(STD_OUTPUT_HANDLE, usable ? "open\n" : "closed\n");
    return 0;
  }
  if (mode == "prompt") {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gMain, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnBreak, TRUE);
    Put(STD_ERROR_HANDLE, "ok? ");
    const std::string got = ReadInput();
    if (gBreak) {
      Put(STD_ERROR_HANDLE, "trapped\n");
      return 255;
    }
    Put(STD_OUTPUT_HANDLE, "got:" + got);
    return 0;
  }
  if (mode == "sleep") {
    Sleep(30000);
    return 0;
  }
  Put(STD_ERROR_HANDLE, "run_probe: unknown mode\n");
  return 2;
}
