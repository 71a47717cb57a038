// tevo-lsp: the language server on standard input and output. Options: --version,
// --help, --findings-page=URI (where a diagnostic's code links to), --debounce=MS
// (the quiet spell before diagnostics are published).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "lsp/transport.h"

namespace {

// The installed docs/findings.md beside the program: share/doc/tevo-udtools/docs on a
// Unix system, doc/docs in the Windows folder; as a file URI.
std::string InstalledFindingsPage(const char* program) {
  std::error_code error;
  std::filesystem::path self;
#ifdef _WIN32
  self = std::filesystem::absolute(program, error);
  std::filesystem::path page = self.parent_path().parent_path() / "doc" / "docs" / "findings.md";
#else
  // The link names the running binary even when the program was found through PATH, where argv[0]
  // may be a bare name. Without it, argv[0] is resolved against the current folder.
  self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(program, error);
  std::filesystem::path page =
      self.parent_path().parent_path() / "share" / "doc" / "tevo-udtools" / "docs" / "findings.md";
#endif
  std::string path = page.generic_string();
  std::string uri = path.size() > 1 && path[1] == ':' ? "file:///" : "file://";
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::strchr("/-._~:", c) != nullptr) {
      uri += c;
    } else {
      // Room for the percent sign, two hex digits and the closing NUL; a space becomes %20.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      uri += escaped;
    }
  }
  return uri;
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  int debounce = kDebounceMs;
  // Set before the options are read, so that --findings-page replaces it.
  options.findings_page = InstalledFindingsPage(argc > 0 ? argv[0] : "tevo-lsp");
  // Options take effect in order: the last of a repeated one holds, and --version or --help ends
  // the program before later arguments are looked at.
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--version") {
      std::fputs("tevo-lsp 1.0\n", stdout);
      return 0;
    }
    if (argument == "--help" || argument == "-h") {
      std::fputs(
          "usage: tevo-lsp [--findings-page=URI] [--debounce=MS]\n"
          "The language server of the route and alias sources (LSP 3.17) on standard\n"
          "input and output; see man tevo-lsp.\n",
          stdout);
      return 0;
    }
    if (argument.rfind("--findings-page=", 0) == 0) {
      options.findings_page = argument.substr(std::strlen("--findings-page="));
      continue;
    }
    if (argument.rfind("--debounce=", 0) == 0) {
      char* end = nullptr;
      long ms = std::strtol(argument.c_str() + std::strlen("--debounce="), &end, 10);
      // Trailing characters, as in 50ms, are refused, and a number too large for long comes back
      // as a limit value that the range test refuses.
      if (*end != '\0' || ms < 0 || ms > 10000) {
        std::fprintf(stderr, "tevo-lsp: --debounce takes milliseconds, 0 to 10000\n");
        return 1;
      }
      debounce = static_cast<int>(ms);
      continue;
    }
    if (argument == "--stdio") continue;  // what some clients pass
    std::fprintf(stderr, "tevo-lsp: unknown option %s\n", argv[i]);
    return 1;
  }
#ifdef _WIN32
  // Text mode would translate line ends, and the byte counts in the headers would no longer match
  // the bodies.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  int code = ServeStreams(stdin, stdout, options, debounce);
  std::fflush(stdout);
  // _Exit runs no destructors or exit handlers and need not flush streams, hence the flush before
  // it.
  std::_Exit(code);
}
