// The command line's face of the checker core (checker/core.h): the prologue, the
// judgement of the source's encoding (frame/source.h), the source read through a text
// stream whose every step is checked at a site of the checker's unit, the text report
// on standard output (checker/text_report.h) and the exit code.
#pragma once

#include <cstdint>
#include <string_view>

#include "checker/core.h"
#include "checker/file_check.h"
#include "formats/file_kind.h"
#include "frame/tool.h"

// The sites of the driver's checks, in the checker's own unit; those of the reader
// ahead are used by a language that looks ahead (routechk).
struct CheckerSites {
  std::uint16_t scan_open = 5;
  std::uint16_t scan_read = 6;
  std::uint16_t scan_close = 7;
  std::uint16_t open_source = 8;
  std::uint16_t at_end = 9;
  std::uint16_t read_line = 10;
  std::uint16_t report = 11;
  std::uint16_t end_marker = 12;
  std::uint16_t close_source = 13;
  std::uint16_t closing_line = 14;
  std::uint16_t ahead_open = 15;
  std::uint16_t ahead_at_end = 16;
  std::uint16_t ahead_read = 17;
  std::uint16_t ahead_close = 18;
  std::uint16_t bad_format = 19;
  std::uint16_t bad_code = 20;
};

// The checker as a command: its description, its name ("routechk") for a report that
// names its tool, and the family of its own codes ('R', checker/codes.h).
struct CheckerTool {
  ToolDescription description;
  std::string_view name;
  char family;
};

// What a checker does with a file on a disk that is no source, by its content
// (formats/file_kind.h): its own compiled file it checks with `check`; the other
// compiled file and a file that is no text it refuses, saying what it checks (`knows`)
// and which tool checks the other file (`use_other`).
struct CompiledFileCheck {
  FileKind own;
  // The check's findings into `report`, the codes `ignored` left out; returns their count.
  std::int64_t (*check)(std::uint16_t unit, std::string_view name, const FileCheckSites& sites,
                        ReportSink& report, const FindingCodeSet& ignored);
  std::string_view knows;
  std::string_view use_other;
};

// The whole run after start-up, from the banner to the exit code (0 nothing found,
// kExitFindings with findings, 1 a refusal); never returns. The options choose the
// report (--format: the text report, or gcc, JSON or SARIF) and the codes it leaves
// out (--ignore). `compiler` is the name of the tool that compiles the source
// ("routepak").
// A file on a disk that is no source is checked or refused as `files` says.
[[noreturn]] void RunChecker(const CheckerTool& tool, const CheckerSites& sites,
                             std::string_view compiler, SourceLanguageCheck& language,
                             const CompiledFileCheck& files);
