// The proof that the two request modes of the layer are one: a tool's run on the
// in-memory host, once with the model's requests one by one and once coalesced, must
// end alike (every file's bytes, standard output, standard error, the exit code), fault
// free and under every fault:
//  - a fault on model request k (one-time, lasting from k on, and one-time taking half
//    the bytes of a failing write first), for every k the run reaches (a sample of them
//    for long runs). A coalesced run meets the fault on the
//    same request wherever that request reaches the host; where it does not (a read the
//    coalesced mode serves from a block read earlier), the fault strikes the first later
//    request that does, h, and the coalesced run must end as the model's run with the
//    fault placed on h;
//  - a fault of a whole host call, once: the first call that carries model request k
//    fails as a whole, or (a write) takes less than it was given without an error. In
//    the model mode that call carries k alone; a coalesced call may carry requests
//    j..m around k, and its run must end as the model's run with the fault on request j
//    (for a short write, the request it stopped in: k). A call made again would not
//    fail, so a layer that retried a failed call would not stop as the model does;
//  - a file-size limit and a limit of standard output: the same in both modes;
//  - a shared disk filling up: the coalesced mode writes the files in another order, so
//    the file that meets the full disk can differ. Its run must end as the model's run
//    on a disk of the size the coalesced run filled (the bytes of all its files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/request_log.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_tool.h"
#include "host/host_memory.h"

namespace fuzz {

// Runs the checks of its scope in the one-request mode: checks that place faults by
// request index state the model; the sameness check carries them over to the
// coalesced mode.
class ModelRequests {
 public:
  ModelRequests() : before_(ChosenRequestMode()) { SetRequestMode(RequestMode::kModel); }
  ~ModelRequests() { SetRequestMode(before_); }
  ModelRequests(const ModelRequests&) = delete;
  ModelRequests& operator=(const ModelRequests&) = delete;

 private:
  RequestMode before_;
};

// A run of a tool on a fresh machine.
struct Scenario {
  void (*run)();
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  std::string input;                                    // standard input
  std::map<std::string, std::string> environment = {};  // the variables set
};

// A fault as the in-memory host takes it: request `at` (an index from 0) fails.
struct PlacedFault {
  long long at = -1;
  bool lasting = false;
  bool partial = false;      // a failing write takes the first half of its bytes
  bool call = false;         // the first host call carrying request `at` fails whole
  bool short_write = false;  // the first write carrying `at` is short, with no error
};

struct Conditions {
  PlacedFault fault;
  std::size_t file_limit = memory_host::kUnlimited;
  std::size_t output_limit = memory_host::kUnlimited;
  std::size_t disk_limit = memory_host::kUnlimited;
};

struct ModeOutcome {
  int code;
  std::map<std::string, std::string> files;
  std::string output;
  std::string error;
  long long fault_met;  // index of the first request the fault failed, -1 for none
  std::size_t requests;

  bool operator==(const ModeOutcome& other) const {
    return code == other.code && files == other.files && output == other.output &&
           error == other.error;
  }
};

inline ModeOutcome RunInMode(const Scenario& scenario, RequestMode mode,
                             const Conditions& conditions) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files = scenario.files;
  machine.input = scenario.input;
  machine.environment = scenario.environment;
  machine.fault_at = conditions.fault.at;
  machine.fault_lasting = conditions.fault.lasting;
  machine.fault_partial = conditions.fault.partial;
  machine.fault_call = conditions.fault.call;
  machine.fault_short = conditions.fault.short_write;
  machine.file_limit = conditions.file_limit;
  machine.output_limit = conditions.output_limit;
  machine.disk_limit = conditions.disk_limit;
  RequestMode before = ChosenRequestMode();
  SetRequestMode(mode);
  int code = memory_host::RunTool(scenario.run, scenario.args);
  SetRequestMode(before);
  return {code,
          machine.files,
          machine.output,
          machine.error,
          machine.fault_met ? machine.fault_met_at : -1,
          machine.requests};
}

// What a mismatch reports: the conditions and both outcomes.
inline std::string Describe(const char* what, const Conditions& c, const ModeOutcome& model,
                            const ModeOutcome& coalesced) {
  std::string text =
      std::string(what) + ": fault " + std::to_string(c.fault.at) +
      (c.fault.lasting ? " lasting" : " once") + (c.fault.partial ? " partial" : "") +
      (c.fault.call ? " whole call" : "") + (c.fault.short_write ? " short write" : "") + ", met " +
      std::to_string(model.fault_met) + "/" + std::to_string(coalesced.fault_met) +
      "; file limit " + std::to_string(c.file_limit) + ", output limit " +
      std::to_string(c.output_limit) + ", disk " + std::to_string(c.disk_limit) + "; codes " +
      std::to_string(model.code) + "/" + std::to_string(coalesced.code) + "; output\n" +
      model.output + "\n---\n" + coalesced.output;
  for (const auto& [name, bytes] : model.files) {
    auto other = coalesced.files.find(name);
    text += "\n" + name + ": " + std::to_string(bytes.size()) + "/" +
            (other == coalesced.files.end() ? std::string("none")
                                            : std::to_string(other->second.size()));
  }
  return text;
}

inline std::size_t DiskUse(const ModeOutcome& outcome) {
  std::size_t use = 0;
  for (const auto& file : outcome.files) use += file.second.size();
  return use;
}

// Runs `scenario` in both modes under every condition above and checks the outcomes
// agree. Returns the number of fault points whose fault struck a later request in the
// coalesced run (the reads served from a block).
inline std::size_t ExpectSameInBothModes(const Scenario& scenario) {
  const Conditions none;
  const ModeOutcome model = RunInMode(scenario, RequestMode::kModel, none);
  const ModeOutcome coalesced = RunInMode(scenario, RequestMode::kCoalesced, none);
  FUZZ_EXPECT(model == coalesced, Describe("fault-free", none, model, coalesced));

  // Fault points: all of them for short runs, else the first and last 64 and an even
  // sample between.
  constexpr std::size_t kMostPoints = 384;
  const std::size_t requests = model.requests;
  std::vector<long long> points;
  for (std::size_t k = 0; k < requests; ++k) {
    bool edge = k < 64 || k + 64 >= requests;
    if (requests <= kMostPoints || edge || k % (requests / (kMostPoints - 128) + 1) == 0) {
      points.push_back(static_cast<long long>(k));
    }
  }
  std::size_t moved = 0;
  const PlacedFault kinds[] = {{-1, false, false}, {-1, true, false}, {-1, false, true}};
  for (const PlacedFault& kind : kinds) {
    for (long long k : points) {
      Conditions faulted;
      faulted.fault = kind;
      faulted.fault.at = k;
      const ModeOutcome m = RunInMode(scenario, RequestMode::kModel, faulted);
      const ModeOutcome c = RunInMode(scenario, RequestMode::kCoalesced, faulted);
      FUZZ_EXPECT(m.fault_met == k, Describe("model missed its fault", faulted, m, c));
      if (c.fault_met == k) {
        FUZZ_EXPECT(m == c, Describe("same fault point", faulted, m, c));
        continue;
      }
      // The request was served without the host: the fault struck a later one.
      ++moved;
      FUZZ_EXPECT(c.fault_met < 0 || c.fault_met > k, Describe("fault met early", faulted, m, c));
      Conditions shifted = faulted;
      shifted.fault.at = c.fault_met;
      const ModeOutcome reference =
          c.fault_met < 0 ? model : RunInMode(scenario, RequestMode::kModel, shifted);
      FUZZ_EXPECT(reference == c, Describe("moved fault point", shifted, reference, c));
    }
  }

  // Faults of a whole host call, once.
  const PlacedFault call_kinds[] = {{-1, false, false, true, false},
                                    {-1, false, false, false, true}};
  for (const PlacedFault& kind : call_kinds) {
    for (long long k : points) {
      Conditions faulted;
      faulted.fault = kind;
      faulted.fault.at = k;
      const ModeOutcome m = RunInMode(scenario, RequestMode::kModel, faulted);
      const ModeOutcome c = RunInMode(scenario, RequestMode::kCoalesced, faulted);
      // A short write strikes only a write request; a whole call strikes any.
      FUZZ_EXPECT(m.fault_met == k || (kind.short_write && m.fault_met < 0),
                  Describe("model missed its call fault", faulted, m, c));
      if (c.fault_met == k || (kind.short_write && c.fault_met < 0 && m.fault_met < 0)) {
        FUZZ_EXPECT(m == c, Describe("same call fault", faulted, m, c));
        continue;
      }
      // The coalesced call that carried k began at an earlier request j (or k was a read
      // served from a block and no call carried it).
      FUZZ_EXPECT(kind.call && c.fault_met < k, Describe("call fault met late", faulted, m, c));
      Conditions shifted = faulted;
      shifted.fault.at = c.fault_met;
      const ModeOutcome reference =
          c.fault_met < 0 ? model : RunInMode(scenario, RequestMode::kModel, shifted);
      FUZZ_EXPECT(reference == c,
                  Describe("call fault at its first request", shifted, reference, c));
    }
  }

  // Limits: a file-size limit and a limit of standard output at a few places.
  std::size_t largest = 0;
  std::size_t written = 0;  // bytes of the files the run wrote
  for (const auto& [name, bytes] : model.files) {
    if (scenario.files.count(name) == 0 || scenario.files.at(name) != bytes) {
      largest = bytes.size() > largest ? bytes.size() : largest;
      written += bytes.size();
    }
  }
  const std::size_t places[] = {0,   1,   2,   27,  28,          29,
                                127, 128, 129, 300, largest / 2, largest > 0 ? largest - 1 : 0};
  for (std::size_t place : places) {
    for (int which = 0; which < 2; ++which) {
      Conditions limited;
      if (which == 0) {
        limited.file_limit = place;
      } else {
        limited.output_limit = place < model.output.size() ? place : model.output.size() / 2;
      }
      const ModeOutcome m = RunInMode(scenario, RequestMode::kModel, limited);
      const ModeOutcome c = RunInMode(scenario, RequestMode::kCoalesced, limited);
      FUZZ_EXPECT(m == c, Describe("limit", limited, m, c));
    }
  }

  // A shared disk: the coalesced run against the model's on the disk it filled.
  const std::size_t base = DiskUse(model) - written;
  const std::size_t fills[] = {0,   1,   2,           28,          29,
                               128, 129, written / 3, written / 2, written > 0 ? written - 1 : 0};
  for (std::size_t fill : fills) {
    Conditions disk;
    disk.disk_limit = base + fill;
    const ModeOutcome c = RunInMode(scenario, RequestMode::kCoalesced, disk);
    Conditions filled;
    filled.disk_limit = DiskUse(c);
    const ModeOutcome m = RunInMode(scenario, RequestMode::kModel, filled);
    FUZZ_EXPECT(m == c, Describe("shared disk", filled, m, c));
  }
  return moved;
}

}  // namespace fuzz
