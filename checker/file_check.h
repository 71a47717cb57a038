// The checkers on the compiled files, on the command line: routechk on a route listing
// (with the route data file beside it) and aliaschk on an alias table, each held to
// what the compiler writes; and the refusal of a file of a kind the checker does not
// know. The files are read once, front to back, in fixed storage; the findings go to
// the report the driver made (checker/driver.h), which ends the run.
#pragma once

#include <cstdint>
#include <string_view>

#include "checker/codes.h"
#include "checker/finding.h"
#include "common/io.h"
#include "formats/file_kind.h"
#include "frame/tool.h"

// The sites of the file checks, in the checker's own unit, behind the driver's.
struct FileCheckSites {
  std::uint16_t kind_open = 21;
  std::uint16_t kind_count = 22;
  std::uint16_t kind_read = 23;
  std::uint16_t kind_close = 24;
  std::uint16_t refusal = 25;
  std::uint16_t data_not_found = 26;
  std::uint16_t open_first = 27;  // the listing, or the table
  std::uint16_t open_data = 28;
  std::uint16_t count = 29;
  std::uint16_t read = 30;
  std::uint16_t read_value = 31;
  std::uint16_t close_first = 32;
  std::uint16_t close_data = 33;
};

// The kind of the file `name` on a disk, by its first bytes and its length.
FileKind JudgeFileOnDisk(std::string_view name, std::uint16_t unit, const FileCheckSites& sites);

// The refusal of `name` (exit code 1), one line on the error channel: the name, what
// it looks like (`kind_text`), what the tool checks (`knows`) and, where one does, which
// tool checks it (`use`).
[[noreturn]] void RefuseFileKind(std::string_view name, std::string_view kind_text,
                                 std::string_view knows, std::string_view use, CheckSite site);

// routechk on the route listing `listing` and the route data file beside it: lines of
// the listing's width, fields as routepak pads them, start indexes rising and inside
// the data, every route's values closed by 0, the values as routepak writes them.
std::int64_t CheckRouteFiles(std::uint16_t unit, std::string_view listing,
                             const FileCheckSites& sites, ReportSink& report,
                             const FindingCodeSet& ignored);

// aliaschk on the alias table `table`: whole 28-byte records, the header as aliaspak
// writes it and its count within the records, each record's name and code with their
// blank fill, and codes duplicated within a section. A finding's line is the record's
// line in aliaslst's listing (record 0, the header, is line 1).
// `codes` is the caller's storage for the codes seen.
struct CodeTable;
std::int64_t CheckAliasTable(std::uint16_t unit, std::string_view table,
                             const FileCheckSites& sites, CodeTable& codes, ReportSink& report,
                             const FindingCodeSet& ignored);
