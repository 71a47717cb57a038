// The description of a tool (unit number, banner texts, usage, refusal texts and the
// sites of its prologue) and the prologue every tool runs with it: the help and
// version answer, the banner, the refusals of a bad encoding setting, of no argument
// and of a file that does not exist; and the steps before a tool creates its outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/io.h"
#include "text/short_string.h"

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
  std::string_view usage;          // --help for a Japanese reader
  std::string_view usage_english;  // --help for any other reader
  ToolRefusal no_argument;
  ToolRefusal not_found;
  PrologueSites sites;
  // A tool that asks before it overwrites takes the option -y (--yes).
  bool takes_yes = false;
};

// A tool's own options: their refusals, made by the prologue behind the banner and the
// refusal of a bad setting, before the file is looked at (each ends the run), and the
// arguments they take (not unused, though they are not the file).
class OptionRefusals {
 public:
  virtual void RefuseBadOptions() = 0;
  virtual bool UsesArgument(int argument) const = 0;
  // The sentence behind an argument beginning with - that names no file ("オプションは
  // ... だけです。").
  virtual std::string_view OptionsText() const = 0;

 protected:
  ~OptionRefusals() = default;
};

// Answers help or version (and ends the run), writes the banner, refuses (exit code
// 1) a bad TEVO_ENCODING (common/encoding_setting.h; its value shown with control bytes
// as <XX> and cut behind 32 bytes with "…"), then lets `options` refuse what it
// refuses, then refuses a run without the file argument (number `argument` of the
// arguments, from 1; 0 for none) or when it names no existing file, and returns that
// argument otherwise; where the error channel is a terminal, a line there then names
// the arguments the tool does not use (neither the file nor what `options` uses) as
// unused (checked at 0001:000D). A tool with `takes_yes` takes -y and --yes as the
// option, not as arguments.
PathText RunPrologue(const ToolDescription& tool, int argument = 1,
                     OptionRefusals* options = nullptr);

// Writes `value` (host bytes: an argument, a setting) on the error channel as a
// refusal shows it: a control byte as <XX>, a value over 32 bytes cut there with "…".
void WriteShownValue(std::string_view value);

// Before a tool creates its outputs (at most four, named in the order it creates
// them): refuses (exit code 1) an output that is one file with an output before it,
// also through a link, with the line "<output> は <earlier output> と同じファイルで
// す。" checked at `same_outputs`; then tests the existence of every output
// (OutputExists: any failure but "no such file" stops the run at 0001:0006); only then
// announces each new output and asks before each existing one, in order
// (ConfirmOverwrite). So a directory or another run's file in place of any output
// stops the run before the first announcement or question. Returns which outputs were
// announced as new: each is to be created as a new file only (`fresh`), so that a file
// another program makes there meanwhile stops the run (80) instead of being emptied.
inline constexpr std::size_t kMostOutputs = 4;
struct ConfirmedOutputs {
  bool fresh[kMostOutputs] = {};
};
ConfirmedOutputs ConfirmOutputs(std::initializer_list<std::string_view> outputs,
                                CheckSite same_outputs);
