// The description of a tool (unit number, banner texts, usage, refusal texts and the
// sites of its prologue) and the prologue every tool runs with it: the help and
// version answer, the banner, the refusals of a bad encoding setting, of no argument
// and of a file that does not exist.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_string.h"

// One refusal line on the error channel: `first` and `second`, or with `name_first`
// the argument as typed (host bytes) in place of `first`.
struct ToolRefusal {
  std::string_view first;
  std::string_view second;
  bool name_first = false;
};

// Where the prologue checks its lines; the banner's version line is checked at the
// site behind `banner`.
struct PrologueSites {
  std::uint16_t banner = 1;
  std::uint16_t no_argument = 3;
  std::uint16_t not_found = 4;
};

struct ToolDescription {
  std::uint16_t unit;  // the "UUUU" of the run-time error report
  std::string_view title;
  std::string_view version;
  std::string_view usage;
  ToolRefusal no_argument;
  ToolRefusal not_found;
  PrologueSites sites;
};

// Answers help or version (and ends the run), writes the banner, refuses (exit code
// 1) a bad TEVO_ENCODING (common/encoding_setting.h), without an argument or when the first
// argument names no existing file, and returns that argument otherwise.
PathText RunPrologue(const ToolDescription& tool);
