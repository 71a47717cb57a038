#include "support/tool_run_text.h"

#include <cstddef>
#include <string_view>

#include "support/sjis.h"

namespace tool_run_text {
namespace {

constexpr std::size_t kShownErrBytes = 4000;

// `bytes` rendered with Show() between double quotes. Built with append():
// operator+ chains starting from a literal trip a false -Wrestrict in g++ 12 -O3.
std::string Quoted(std::string_view bytes) {
  std::string quoted(1, '"');
  quoted.append(Show(bytes)).push_back('"');
  return quoted;
}

}  // namespace

std::string CommandLine(const ChildRun& request) {
  std::string line = Quoted(request.exe);
  for (const std::string& arg : request.args) line.append(" ").append(Quoted(arg));
  if (!request.cwd.empty()) line.append(" (in ").append(Quoted(request.cwd.string())).append(")");
  return line;
}

std::string ShownErr(const std::string& err) {
  if (err.size() <= kShownErrBytes) return Quoted(err);
  std::string shown = Quoted(std::string_view(err).substr(0, kShownErrBytes));
  shown.append("... (").append(std::to_string(err.size())).append(" bytes)");
  return shown;
}

}  // namespace tool_run_text
