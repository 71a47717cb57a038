// The registry of finding codes held to what is published about it: every row in the
// order of its enumerator, each code named once and read back; docs/findings.md and
// docs/findings.ja.md with a page and a table row for exactly the registered codes;
// each checker's manual pages (English and Japanese) with a table of exactly the codes
// it can report; and no registered code that no check reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checker/codes.h"

namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string NameOf(const FindingCodeInfo& info) {
  return std::string(FindingCodeName(info.code).view());
}

std::string EnglishSeverity(const FindingCodeInfo& info) {
  return info.severity == Severity::kNote ? "note" : "warning";
}
std::string JapaneseSeverity(const FindingCodeInfo& info) {
  return info.severity == Severity::kNote ? "注意" : "警告";
}

TEST(FindingCodes, EachRowFollowsItsEnumeratorAndItsNameReadsBack) {
  std::set<std::string> names;
  std::set<std::string_view> short_names;
  for (std::size_t i = 0; i < kFindingCodeCount; ++i) {
    const FindingCodeInfo& info = kFindingCodeTable[i];
    EXPECT_EQ(static_cast<std::size_t>(info.code), i + 1) << "row " << i;
    EXPECT_EQ(FindFindingCode(info.code), &info);
    std::string name = NameOf(info);
    EXPECT_TRUE(std::regex_match(name, std::regex("[SRA][0-9]{3}"))) << name;
    EXPECT_TRUE(names.insert(name).second) << name << " twice";
    EXPECT_TRUE(short_names.insert(info.name).second) << info.name << " twice";
    EXPECT_EQ(ParseFindingCode(name), info.code);
    std::string lower = name;
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    EXPECT_EQ(ParseFindingCode(lower), info.code);
    EXPECT_FALSE(info.summary.empty());
  }
  for (const char* none : {"", "R", "R00", "R0001", "R000", "X001", "R999", "RR01", "R0 1"}) {
    EXPECT_EQ(ParseFindingCode(none), FindingCode::kUnassigned) << none;
  }
  EXPECT_EQ(FindFindingCode(FindingCode::kUnassigned), nullptr);
  EXPECT_TRUE(FindingCodeName(FindingCode::kUnassigned).view().empty());
}

// The registry in the order the pages list it: S, R, A, each by number.
std::vector<const FindingCodeInfo*> InPageOrder() {
  std::vector<const FindingCodeInfo*> sorted;
  for (std::size_t i = 0; i < kFindingCodeCount; ++i) sorted.push_back(&kFindingCodeTable[i]);
  auto rank = [](const FindingCodeInfo* info) {
    return std::string_view("SRA").find(info->family) * 1000 + info->number;
  };
  std::sort(sorted.begin(), sorted.end(),
            [&](const FindingCodeInfo* a, const FindingCodeInfo* b) { return rank(a) < rank(b); });
  return sorted;
}

// The pages: "## CODE — summary" (the English summary is the registry's), and a table
// row "| [CODE](#code) | severity | ..." for each code, in page order.
void ExpectPagesOf(const std::string& path, bool english) {
  SCOPED_TRACE(path);
  static const std::regex kHeading("^## ([SRA][0-9]{3}) — (.+)$");
  static const std::regex kRow(R"(^\| \[([SRA][0-9]{3})\]\(#([a-z0-9]+)\) \| ([^ |]+) \|.*$)");
  std::vector<std::string> headings;
  std::vector<std::string> summaries;
  std::vector<std::string> rows;
  std::vector<std::string> severities;
  std::set<std::string> anchors;
  for (const std::string& line : Lines(ReadSource(path))) {
    std::smatch m;
    if (std::regex_match(line, m, kHeading)) {
      headings.push_back(m[1]);
      summaries.push_back(m[2]);
    } else if (std::regex_match(line, m, kRow)) {
      rows.push_back(m[1]);
      severities.push_back(m[3]);
      EXPECT_EQ(m[2].str(), [&] {
        std::string lower = m[1];
        lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
        return lower;
      }());
    } else if (std::regex_match(line, m, std::regex(R"re(^<a id="([a-z0-9]+)"></a>$)re"))) {
      anchors.insert(m[1]);
    }
  }
  std::vector<const FindingCodeInfo*> sorted = InPageOrder();
  std::vector<std::string> registered;
  for (const FindingCodeInfo* info : sorted) registered.push_back(NameOf(*info));
  EXPECT_EQ(headings, registered);
  EXPECT_EQ(rows, registered);
  ASSERT_EQ(summaries.size(), kFindingCodeCount);
  ASSERT_EQ(severities.size(), kFindingCodeCount);
  for (std::size_t i = 0; i < kFindingCodeCount; ++i) {
    const FindingCodeInfo& info = *sorted[i];
    std::string lower = NameOf(info);
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    EXPECT_TRUE(anchors.count(lower)) << "no anchor for " << NameOf(info);
    EXPECT_EQ(severities[i], english ? EnglishSeverity(info) : JapaneseSeverity(info));
    if (english) {
      EXPECT_EQ(summaries[i], info.summary);
    }
  }
}

TEST(FindingCodes, TheFindingsPagesListEveryRegisteredCode) {
  ExpectPagesOf("docs/findings.md", true);
  ExpectPagesOf("docs/findings.ja.md", false);
}

// A manual page's table of codes (between .TS and .TE): "CODE<TAB>severity<TAB>summary"
// (Japanese: "CODE<TAB>summary", "（注意）" behind a note's) for each code the checker
// of family `family` can report.
void ExpectManTable(const std::string& path, char family, bool english) {
  SCOPED_TRACE(path);
  std::vector<std::string> lines = Lines(ReadSource(path));
  EXPECT_EQ(lines.empty() ? "" : lines[0], "'\\\" t") << "the page asks for tbl";
  std::vector<std::string> codes;
  std::vector<std::string> severities;
  bool in_table = false;
  for (const std::string& line : lines) {
    if (line == ".TS") {
      in_table = true;
      continue;
    }
    if (line == ".TE") in_table = false;
    std::smatch m;
    if (!in_table) continue;
    if (english && std::regex_match(line, m, std::regex("^([SRA][0-9]{3})\t([^\t]+)\t.+$"))) {
      codes.push_back(m[1]);
      severities.push_back(m[2]);
    } else if (!english && std::regex_match(line, m, std::regex("^([SRA][0-9]{3})\t(.+)$"))) {
      // The Japanese table marks a note behind its summary, as its words run on.
      codes.push_back(m[1]);
      severities.push_back(m[2].str().ends_with("（注意）") ? "注意" : "警告");
    }
  }
  std::vector<std::string> reported;
  std::vector<std::string> expected_severities;
  for (const FindingCodeInfo* row : InPageOrder()) {
    const FindingCodeInfo& info = *row;
    if (!ToolReportsCode(family, info.code)) continue;
    reported.push_back(NameOf(info));
    expected_severities.push_back(english ? EnglishSeverity(info) : JapaneseSeverity(info));
  }
  EXPECT_EQ(codes, reported);
  EXPECT_EQ(severities, expected_severities);
}

TEST(FindingCodes, EachCheckersManualPagesTableItsCodes) {
  ExpectManTable("man/routechk.1", 'R', true);
  ExpectManTable("man/ja/routechk.1", 'R', false);
  ExpectManTable("man/aliaschk.1", 'A', true);
  ExpectManTable("man/ja/aliaschk.1", 'A', false);
}

// Every enumerator of FindingCode but kUnassigned is reported by some check: named in a
// source of the checker core or of a checker other than the registry itself.
TEST(FindingCodes, EveryRegisteredCodeIsReportedBySomeCheck) {
  std::string header = ReadSource("checker/codes.h");
  std::size_t from = header.find("enum class FindingCode");
  std::size_t to = header.find("};", from);
  ASSERT_NE(from, std::string::npos);
  std::string block = header.substr(from, to - from);
  std::vector<std::string> enumerators;
  static const std::regex kEnumerator(R"(^\s+(k[A-Za-z0-9]+)( = [0-9]+)?,)");
  for (const std::string& line : Lines(block)) {
    std::smatch m;
    if (std::regex_search(line, m, kEnumerator)) enumerators.push_back(m[1]);
  }
  ASSERT_EQ(enumerators.size(), kFindingCodeCount + 1);  // with kUnassigned
  std::string sources;
  for (const char* folder : {"checker", "routechk", "aliaschk"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/" + folder)) {
      std::string name = entry.path().filename().string();
      if (name == "codes.cpp" || name == "codes.h") continue;
      if (name.ends_with(".cpp") || name.ends_with(".h")) {
        sources += ReadSource(std::string(folder) + "/" + name);
      }
    }
  }
  for (std::size_t i = 1; i < enumerators.size(); ++i) {
    EXPECT_NE(sources.find("FindingCode::" + enumerators[i]), std::string::npos)
        << enumerators[i] << " (" << NameOf(kFindingCodeTable[i - 1]) << ") is reported nowhere";
  }
}

}  // namespace
