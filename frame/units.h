// The units of a run-time error report's location "UUUU:SSSS", written once: unit 1 is
// the shared routines, whose sites are named below; each tool of the family has a unit
// of its own, and its name is found by it here. A tool numbers its own sites in its
// source. The build lists the same tools once, as TEVO_TOOLS (CMakeLists.txt).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/io_status.h"

namespace unit {
inline constexpr std::uint16_t kShared = 1;
inline constexpr std::uint16_t kRoutepak = 2;
inline constexpr std::uint16_t kAliaspak = 3;
inline constexpr std::uint16_t kAliaslst = 4;
inline constexpr std::uint16_t kRoutelst = 5;
inline constexpr std::uint16_t kRoutechk = 6;
inline constexpr std::uint16_t kAliaschk = 7;
}  // namespace unit

// The family's tools: each one's program name and unit.
struct ToolUnit {
  std::string_view name;
  std::uint16_t unit;
};
inline constexpr ToolUnit kToolUnits[] = {
    {"routepak", unit::kRoutepak}, {"aliaspak", unit::kAliaspak}, {"aliaslst", unit::kAliaslst},
    {"routelst", unit::kRoutelst}, {"routechk", unit::kRoutechk}, {"aliaschk", unit::kAliaschk},
};

// The program name of the tool of `unit`; empty for a unit that is no tool's.
constexpr std::string_view ToolNameOf(std::uint16_t unit) {
  for (const ToolUnit& tool : kToolUnits) {
    if (tool.unit == unit) return tool.name;
  }
  return {};
}

// The sites of the shared routines, each fixed for every tool.
enum class SharedSite : std::uint16_t {
  kErrorChannel = 1,     // the error channel opened
  kCreatedNew = 2,       // the note that an output is new
  kOverwritePrompt = 3,  // the question before an existing output is overwritten
  kOverwriteAnswer = 4,  // its answer read
  kFinalDelivery = 5,    // the last delivery of standard output, at the end
  kOutputTest = 6,       // the existence test of an output
  kExistenceTest = 7,    // the existence test of a file to be read
  kSameFileTest = 8,     // the identity test of two names
  kFinalEmptying = 9,    // the emptying, at the end, of outputs opened and never used
  kHelpOrVersion = 10,   // the answer to a request for help or the version
  kBadSetting = 11,      // the refusal of a bad encoding setting
  kNotAFile = 12,        // the refusal of an output that is no file (a FIFO, a socket)
  kUnusedArguments = 13,  // the line naming unused arguments (a terminal only)
};

constexpr CheckSite Shared(SharedSite site) {
  return {unit::kShared, static_cast<std::uint16_t>(site)};
}
