#include "web/page_services.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "checker/codes.h"
#include "lsp/source_facts.h"

namespace {

std::string ReadStandardInput() {
  std::string text;
  char block[65536];
  std::size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) text.append(block, n);
  return text;
}

void Write(std::string_view bytes, std::FILE* to = stdout) {
  std::fwrite(bytes.data(), 1, bytes.size(), to);
}

// `text` (UTF-8) as a JSON string.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Standard input's UTF-8 text as Shift-JIS on standard output; the lines of characters
// with no Shift-JIS form (or bytes that are no UTF-8), one number a line, on the error
// channel, and exit code 3 when there is one.
int ShiftJis() {
  std::vector<std::int64_t> faulty;
  Write(ShiftJisOf(ReadStandardInput(), &faulty));
  for (std::int64_t line : faulty) Write(std::to_string(line) + "\n", stderr);
  return faulty.empty() ? 0 : 3;
}

// --fix CODE LINE COLUMN END_COLUMN, the finding's line (UTF-8) on standard input:
// the certain fix as one JSON object {"title", "line", "column", "endColumn", "text"},
// exit code 0; nothing and exit code 1 when there is none.
int Fix(int argc, char** argv) {
  if (argc != 4) return 2;
  DocumentFinding finding;
  finding.code = ParseFindingCode(argv[0]);
  finding.line = std::atoll(argv[1]);
  finding.column = std::atoll(argv[2]);
  finding.end_column = std::atoll(argv[3]);
  std::string line = ReadStandardInput();
  QuickFix fix;
  if (finding.code == FindingCode::kUnassigned || !FixFor(finding, line, &fix)) return 1;
  Write("{\"title\": " + Quoted(fix.title) + ", \"line\": " + std::to_string(fix.line) +
        ", \"column\": " + std::to_string(fix.column) + ", \"endColumn\": " +
        std::to_string(fix.end_column) + ", \"text\": " + Quoted(fix.text) + "}\n");
  return 0;
}

}  // namespace

int RunPageService(const char* name, int argc, char** argv) {
  std::string_view which = name;
  if (which == "--shift-jis") return ShiftJis();
  if (which == "--fix") return Fix(argc, argv);
  return -1;
}
