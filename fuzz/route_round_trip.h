// routepak and routelst driven in one process over the in-memory host, and the checks
// of the round trip between them, for the fuzz target fuzz_routelst and the suite's
// property test over generated sources.
//
// The contract: for a source S that routepak compiles with exit code 0, routepak
// compiles routelst's source of those files to the same two files. For a file pair of
// any origin routelst ends with 0 or kExitFindings; every finding is one message
// and one comment line; the source it writes compiles without a warning, to the same
// pair after exit code 0 and, after findings, to the pair's values without the
// negative ones and the odd byte.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/request_log.h"
#include "common/texts.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_tool.h"
#include "host/host_memory.h"
#include "routelst/routelst.h"
#include "routepak/routepak.h"

namespace route_round_trip {

inline const std::string kSource = "ROUTE.TXT";
inline const std::string kListing = "TEVO_USD.RT";
inline const std::string kData = "TEVO_URT.DAT";

struct Compiled {
  int code;
  std::string listing;
  std::string data;
  std::string error;  // behind the banner and the two new-file notes
};

// routepak on `source` in a fresh directory; with `as_shift_jis` TEVO_ENCODING is
// Shift_JIS (for routelst's source, which is Shift-JIS even where its bytes happen to be
// valid UTF-8, as damaged pairs' bytes may be). A source read as UTF-8 has its note
// behind the banner; one that cannot be converted ends with no file and no start.
inline Compiled Compile(const std::string& source, bool as_shift_jis = false) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files[kSource] = source;
  if (as_shift_jis) machine.environment["TEVO_ENCODING"] = "Shift_JIS";
  int code = memory_host::RunTool(RunRoutepak, {kSource});
  if (code == kExitUnconvertible) return {code, "", "", machine.error};
  const std::string banner = fuzz::Banner(texts::kRoutepakTitle, texts::kVersion);
  const std::string note = kSource + std::string(texts::kReadAsUtf8) + fuzz::kCRLF;
  std::string start = banner;
  if (fuzz::StartsWith(machine.error, banner + note)) start += note;
  start += fuzz::Created(kListing) + fuzz::Created(kData);
  FUZZ_EXPECT(fuzz::StartsWith(machine.error, start), machine.error);
  return {code, machine.files[kListing], machine.files[kData], machine.error.substr(start.size())};
}

struct Listed {
  int code;
  std::string source;  // standard output
  std::string error;   // behind the banner
};

// routelst on a listing and a data file beside it; neither file changes.
inline Listed List(const std::string& listing, const std::string& data) {
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files[kListing] = listing;
  machine.files[kData] = data;
  int code = memory_host::RunTool(RunRoutelst, {kListing});
  FUZZ_EXPECT(machine.files.size() == 2 && machine.files[kListing] == listing &&
                  machine.files[kData] == data,
              machine.output);
  const std::string banner = fuzz::Banner(texts::kRoutelstTitle, texts::kVersion);
  FUZZ_EXPECT(fuzz::StartsWith(machine.error, banner), machine.error);
  return {code, machine.output, machine.error.substr(banner.size())};
}

// The number of lines of `text` (CR LF ended) that start with `start`.
inline std::size_t CountLines(std::string_view text, std::string_view start) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(fuzz::kCRLF, at);
    FUZZ_EXPECT(end != std::string_view::npos, text.substr(at));
    if (fuzz::StartsWith(text.substr(at, end - at), start)) ++count;
    at = end + 2;
  }
  return count;
}

// The values of `data` that a source can hold: the whole values that are not negative.
inline std::string WritableValues(std::string_view data) {
  std::string values;
  for (std::size_t at = 0; at + 2 <= data.size(); at += 2) {
    if ((static_cast<unsigned char>(data[at + 1]) & 0x80) == 0) values += data.substr(at, 2);
  }
  return values;
}

// routelst on the pair, then routepak on what it wrote; returns routelst's exit code.
inline int CheckPair(const std::string& listing, const std::string& data) {
  Listed listed = List(listing, data);
  FUZZ_EXPECT(listed.code == 0 || listed.code == kExitFindings, listed.source);
  const std::string header = std::string(texts::kSourceHeader) + fuzz::kCRLF;
  FUZZ_EXPECT(fuzz::StartsWith(listed.source, header), listed.source);
  // Every finding is one message line, and one comment line in the source.
  const std::string finding_listing =
      std::string(texts::kError) + kListing + std::string(texts::kLineNo);
  const std::string finding_data =
      std::string(texts::kError) + kData + std::string(texts::kValueNo);
  std::size_t messages =
      CountLines(listed.error, finding_listing) + CountLines(listed.error, finding_data);
  // Nothing else is on the error channel behind the banner.
  FUZZ_EXPECT(messages == CountLines(listed.error, ""), listed.error);
  std::size_t comments = CountLines(listed.source, texts::kCommentLineNo) +
                         CountLines(listed.source, texts::kCommentValueNo);
  FUZZ_EXPECT(comments == messages, listed.source);
  FUZZ_EXPECT((messages > 0) == (listed.code == kExitFindings), listed.error);

  Compiled again = Compile(listed.source, true);
  FUZZ_EXPECT(again.code == 0, listed.source);
  FUZZ_EXPECT(again.error.empty(), again.error);
  if (listed.code == 0) {
    FUZZ_EXPECT(again.listing == listing, again.listing);
    FUZZ_EXPECT(again.data == data, again.data);
  } else {
    FUZZ_EXPECT(again.data == WritableValues(data), again.data);
  }
  return listed.code;
}

// The round trip of a source: when routepak compiles it with exit code 0, routelst
// writes its files back without a finding, and that source compiles to the same files.
// Returns false for a source routepak does not compile with exit code 0.
inline bool CheckSource(const std::string& source) {
  Compiled first = Compile(source);
  if (first.code != 0) return false;
  FUZZ_EXPECT(CheckPair(first.listing, first.data) == 0, source);
  return true;
}

// routepak on `source` killed right after one of its write calls to a file (every one
// for a short run, a spread of them else), in both request modes: the files it leaves
// are a pair routelst takes apart without a start index past the values written.
inline void CheckKilledRuns(const std::string& source) {
  const RequestMode before = ChosenRequestMode();
  for (RequestMode mode : {RequestMode::kModel, RequestMode::kCoalesced}) {
    SetRequestMode(mode);
    memory_host::Machine& machine = memory_host::Current();
    machine = memory_host::Machine{};
    machine.files[kSource] = source;
    memory_host::RunTool(RunRoutepak, {kSource});
    for (long long n : fuzz::FaultIndices(machine.file_writes)) {
      machine = memory_host::Machine{};
      machine.files[kSource] = source;
      machine.kill_after = static_cast<std::size_t>(n) + 1;
      memory_host::RunTool(RunRoutepak, {kSource});
      std::map<std::string, std::string> killed = machine.killed_files;
      FUZZ_EXPECT(killed.count(kListing) == 1 && killed.count(kData) == 1, source);
      Listed listed = List(killed[kListing], killed[kData]);
      FUZZ_EXPECT(listed.error.find(texts::kStartPastValues) == std::string::npos,
                  killed[kListing] + "%DAT" + killed[kData]);
    }
  }
  SetRequestMode(before);
}

}  // namespace route_round_trip
