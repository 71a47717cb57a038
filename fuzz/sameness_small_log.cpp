// The sameness check of fuzz/sameness.h with a request log of tiny capacities (built
// with TEVO_REQUEST_LOG_SMALL: 40 entries, 1 KB per logged file, 2 KB read blocks), so
// that the log fills and plays many times in one run and faults and limits meet a
// play, a full log and a block boundary in the middle of it: over generated inputs
// (more value writes than entries, a table and announcements that outgrow the logged
// files' buffers, a table of many read blocks) and over the committed corpora given
// as arguments (directories named after their tool). Also routepak killed after any of
// its many writes (fuzz/route_round_trip.h).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aliaslst/aliaslst.h"
#include "aliaspak/aliaspak.h"
#include "fuzz/route_round_trip.h"
#include "fuzz/sameness.h"
#include "routepak/routepak.h"

namespace {

// `routes` routes of 33 values each.
std::string RouteSource(int routes) {
  std::string source;
  for (int r = 1; r <= routes; ++r) {
    source += "# R" + std::to_string(r) + " NAME" + std::to_string(r) + " " +
              std::to_string(r % 7) + "\r\n";
    for (int v = 1; v < 32; v += 2) {
      source += std::to_string(1000 + v) + " " + std::to_string(1001 + v) + "\r\n";
    }
    source += "0\r\n";
  }
  return source;
}

// `stations` station aliases, a break, and as many reading entries.
std::string AliasSource(int stations) {
  std::string source;
  for (int k = 1; k <= stations; ++k) {
    source += "S" + std::to_string(k) + " STATION" + std::to_string(k) + " " +
              std::to_string(k % 8) + " " + std::to_string(k) + "\r\n";
  }
  source += "\r\n";
  for (int k = 1; k <= stations; ++k) {
    source += "R" + std::to_string(k) + " READING" + std::to_string(k) + " 1 " + std::to_string(k) +
              "\r\n";
  }
  return source;
}

// `records` records of 28 bytes, each with a code, a name, a kind and a number.
std::string Table(int records) {
  std::string table;
  for (int k = 0; k < records; ++k) {
    std::string record(28, ' ');
    record[0] = static_cast<char>(k % 256);
    record[1] = static_cast<char>(k & 0xFF);
    record[2] = static_cast<char>((k >> 8) & 0xFF);
    record[3] = 5;
    record.replace(4, 5, "N" + std::to_string(10000 + k % 90000).substr(0, 4));
    record[18] = 4;
    record.replace(19, 4, "C" + std::to_string(100 + k % 900));
    table += record;
  }
  return table;
}

void (*ToolOf(const std::string& name))() {
  if (name == "routepak") return RunRoutepak;
  if (name == "aliaspak") return RunAliaspak;
  if (name == "aliaslst") return RunAliaslst;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t moved = fuzz::ExpectSameInBothModes(
      {RunRoutepak, {"ROUTE.TXT"}, {{"ROUTE.TXT", RouteSource(150)}}, ""});
  moved += fuzz::ExpectSameInBothModes(
      {RunAliaspak, {"ALIAS.TXT"}, {{"ALIAS.TXT", AliasSource(400)}}, ""});
  moved += fuzz::ExpectSameInBothModes({RunAliaslst, {"T.DAT"}, {{"T.DAT", Table(3000)}}, ""});
  // Killed between two of the many plays, or inside one, routepak leaves files
  // routelst takes apart.
  route_round_trip::CheckKilledRuns(RouteSource(150));
  std::size_t inputs = 3;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path directory(argv[i]);
    void (*run)() = ToolOf(directory.filename().string());
    if (run == nullptr) {
      std::fprintf(stderr, "%s: no tool of that name\n", argv[i]);
      return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream stream(file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
      const std::string name = run == RunAliaslst ? "T.DAT" : "SOURCE.TXT";
      moved += fuzz::ExpectSameInBothModes({run, {name}, {{name, bytes}}, ""});
      ++inputs;
    }
  }
  std::fprintf(stderr, "%zu inputs: both modes alike; %zu fault points struck a later request\n",
               inputs, moved);
  return 0;
}
