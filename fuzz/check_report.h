// What the checker fuzz targets share: a checker's run on the in-memory host, and the
// shape of its report, checked line by line from the report's rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "checker/codes.h"
#include "formats/file_kind.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_tool.h"
#include "host/host_memory.h"

namespace fuzz {

struct CheckerRun {
  int code;
  memory_host::Machine machine;
};

inline CheckerRun RunOn(void (*tool)(), const std::string& name, const std::string& source) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files = {{name, source}};
  int code = memory_host::RunTool(tool, {name});
  return {code, machine};
}

// The number of lines of `source` as a line-by-line reader counts them: a line starts
// at the first byte and behind every line end (CR, CR LF or LF) that is not the last
// byte, whatever the bytes are (0x1A included).
inline long RawLineCount(std::string_view source) {
  if (source.empty()) return 0;
  long lines = 1;
  for (std::size_t i = 0; i < source.size(); ++i) {
    char c = source[i];
    if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
    if ((c == '\r' || c == '\n') && i + 1 < source.size()) ++lines;
  }
  return lines;
}

struct CheckReport {
  bool source = true;  // false: the file was taken as no source (a compiled file, no text)
  std::multiset<long> finding_lines;  // one entry per finding
  std::set<long> note_lines;
  std::string findings_text;  // the findings' texts, one after the other
};

// A checker's standard output: finding and note lines "[警告 <code>] <name>: line
// No.<n in 5>: <text>" (or "[注意 <code>] ..."), each with a registered code of its
// severity, naming a line the source has and holding no control byte, then the closing
// line with the number of findings. Exit code 0 exactly without findings, 2 with them.
inline CheckReport ExpectReport(std::string_view output, const std::string& name, long lines,
                                int code) {
  const std::string where = std::string(texts::kCodeClose) + name + std::string(texts::kLineNo);
  // "[警告 " or "[注意 ", a code of 4 bytes, then `where`.
  auto opens = [&](std::string_view line, std::string_view open) {
    return StartsWith(line, std::string(open)) && line.size() > open.size() + 4 + where.size() &&
           line.substr(open.size() + 4, where.size()) == where;
  };
  CheckReport report;
  for (;;) {
    std::size_t end = output.find(kCRLF);
    FUZZ_EXPECT(end != std::string_view::npos, output);
    std::string_view line = output.substr(0, end);
    output.remove_prefix(end + 2);
    bool is_warning = opens(line, texts::kWarningOpen);
    bool is_note = opens(line, texts::kNoteOpen);
    if (!is_warning && !is_note) {
      // The closing line, last.
      FUZZ_EXPECT(output.empty(), output);
      std::size_t count = report.finding_lines.size();
      std::string closing = count == 0
                                ? name + std::string(texts::kNoFindings)
                                : name + std::string(texts::kFindingsAre) + std::to_string(count) +
                                      std::string(texts::kFindingsEnd);
      FUZZ_EXPECT(line == closing, line);
      FUZZ_EXPECT(code == (count == 0 ? 0 : 2), line);
      return report;
    }
    std::size_t open = (is_warning ? texts::kWarningOpen : texts::kNoteOpen).size();
    const FindingCodeInfo* info = FindFindingCode(ParseFindingCode(line.substr(open, 4)));
    FUZZ_EXPECT(info != nullptr && line.substr(open, 4) == FindingCodeName(info->code).view(),
                line);
    FUZZ_EXPECT((info->severity == Severity::kNote) == is_note, line);
    line.remove_prefix(open + 4 + where.size());
    FUZZ_EXPECT(line.size() > 7 && line.substr(5, 2) == ": ", line);
    std::string_view digits = line.substr(0, 5);
    std::size_t first = digits.find_first_not_of(' ');
    FUZZ_EXPECT(first != std::string_view::npos, line);
    digits.remove_prefix(first);
    FUZZ_EXPECT(digits.find_first_not_of("0123456789") == std::string_view::npos, line);
    long number = std::stol(std::string(digits));
    FUZZ_EXPECT(number >= 1 && number <= lines, line);
    std::string_view text = line.substr(7);
    for (char c : text) FUZZ_EXPECT(static_cast<unsigned char>(c) >= 0x20, line);
    if (is_warning) {
      report.finding_lines.insert(number);
      report.findings_text += std::string(text) + "\n";
    } else {
      report.note_lines.insert(number);
    }
  }
}

// The checker's run: the banner only on standard error, the source left as it was and
// no other file, a well-formed report; a second run gives the same report.
// What may be taken as no source, by the content alone (the checkers' rules, written
// here on their own): a 0x00 among the first 128 bytes (no text, or an alias table), or
// a first line of 37 bytes and CR LF (a route listing, if its fields parse).
inline bool MayBeNoSource(const std::string& source) {
  if (source.substr(0, 128).find('\0') != std::string::npos) return true;
  return source.size() >= 39 && source.substr(37, 2) == "\r\n" &&
         source.substr(0, 37).find_first_of("\r\n") == std::string::npos;
}

// True when a checker takes `bytes` as text by their content (not a compiled file, not
// binary values): only then are a text and its twin in the other encoding one source
// to it. A byte-order mark, or a character that changes length, can move a file over
// that line (a table's header record, a quarter of 0x00 bytes).
inline bool TakenAsText(const std::string& bytes) {
  const std::size_t count = bytes.size() < kFileKindBytes ? bytes.size() : kFileKindBytes;
  return JudgeFileKind(reinterpret_cast<const unsigned char*>(bytes.data()), count,
                       static_cast<std::int64_t>(bytes.size())) == FileKind::kText;
}

inline CheckReport ExpectCheck(void (*tool)(), std::string_view title, const std::string& name,
                               const std::string& source) {
  CheckerRun first = RunOn(tool, name, source);
  if (!TakenAsText(source)) {
    // Only a file that may be no source by the rules above is taken as none.
    FUZZ_EXPECT(MayBeNoSource(source), source);
    // A compiled file checked, or a file refused in one line behind the banner.
    FUZZ_EXPECT(first.code == 0 || first.code == 1 || first.code == 2, first.machine.output);
    FUZZ_EXPECT(first.machine.files.size() == 1 && first.machine.files[name] == source, source);
    CheckerRun again = RunOn(tool, name, source);
    FUZZ_EXPECT(again.machine.output == first.machine.output, again.machine.output);
    CheckReport none;
    none.source = false;
    return none;
  }
  FUZZ_EXPECT(first.code == 0 || first.code == 2, first.machine.output);
  FUZZ_EXPECT(first.machine.error == Banner(title, texts::kVersion), first.machine.error);
  FUZZ_EXPECT(first.machine.files.size() == 1 && first.machine.files[name] == source, source);
  CheckReport report = ExpectReport(first.machine.output, name, RawLineCount(source), first.code);
  CheckerRun again = RunOn(tool, name, source);
  FUZZ_EXPECT(again.code == first.code, again.machine.output);
  FUZZ_EXPECT(again.machine.output == first.machine.output, again.machine.output);
  return report;
}

}  // namespace fuzz
