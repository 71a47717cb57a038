// The small routines: NextToken, PadField, DirectoryOf, IsLeadByteAt, FileExists.
#include "text/routines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/io.h"
#include "frame/prologue.h"
#include "support/files.h"
#include "support/sjis.h"

namespace fs = std::filesystem;

namespace {

struct TokenCase {
  std::string line;
  // Each call's token and the line left behind it.
  std::vector<std::pair<std::string, std::string>> steps;
};

TEST(NextTokenTest, TakesOneTokenAndOneSeparator) {
  const TokenCase cases[] = {
      {"", {{"", ""}, {"", ""}}},
      {" \t \t", {{"", ""}}},
      {"  #  A1 ABC 3", {{"#", " A1 ABC 3"}, {"A1", "ABC 3"}, {"ABC", "3"}, {"3", ""}, {"", ""}}},
      {"abc", {{"abc", ""}, {"", ""}}},
      {"abc ", {{"abc", ""}}},
      {"abc  ", {{"abc", " "}, {"", ""}}},
      {"a\tb", {{"a", "b"}}},
      {"a\t\tb", {{"a", "\tb"}, {"b", ""}}},
      {"x", {{"x", ""}}},
      // Only blank and tab separate: the ideographic blank, commas, line feeds
      // and other control bytes belong to the token.
      {Sjis("東京　駅 次"), {{Sjis("東京　駅"), Sjis("次")}}},
      {"a,b\nc\fd\re e", {{"a,b\nc\fd\re", "e"}}},
  };
  for (const TokenCase& c : cases) {
    ShortText line(c.line);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      ShortText token("stale");
      NextToken(line, token);
      EXPECT_EQ(token.view(), c.steps[i].first) << Show(c.line) << ", call " << i + 1;
      EXPECT_EQ(line.view(), c.steps[i].second) << Show(c.line) << ", call " << i + 1;
    }
  }
}

TEST(NextTokenTest, FullLengthLine) {
  const std::string text = std::string(254, 'a') + " ";
  ShortText line(text);
  ShortText token;
  NextToken(line, token);
  EXPECT_EQ(token.view(), std::string(254, 'a'));
  EXPECT_TRUE(line.empty());
  const std::string full(255, 'b');
  ShortText whole(full);
  NextToken(whole, token);
  EXPECT_EQ(token.view(), std::string(255, 'b'));
  EXPECT_TRUE(whole.empty());
}

// The first byte below the limit at every place of the eight-byte groups, behind bytes
// that equal the limit or lie at 0x80 and above (which must not count as below).
TEST(FindByteBelowTest, FindsTheFirstByteBelowTheLimitAtEveryPlace) {
  for (unsigned char limit : {0x1B, 0x21}) {
    for (std::size_t size = 0; size <= 20; ++size) {
      for (std::size_t place = 0; place <= size; ++place) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
          const unsigned char fill[] = {limit, 0x80, 0xFF, 'a',
                                        static_cast<unsigned char>(limit + 1)};
          bytes[i] = static_cast<char>(fill[i % 5]);
        }
        // `place` == size: no byte below the limit at all.
        if (place < size) bytes[place] = static_cast<char>(limit - 1 - place % 2);
        if (place + 1 < size) bytes[place + 1] = 0x00;  // a second one behind the first
        const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes.data());
        EXPECT_EQ(FindByteBelow(at, at + size, limit) - at, static_cast<long>(place))
            << "limit " << int{limit} << ", " << size << " bytes";
      }
    }
  }
}

struct PadCase {
  std::string text;
  int width;
  std::string expected;
};

TEST(PadFieldTest, FillsOrCutsToExactlyWidthBytes) {
  const PadCase cases[] = {
      {"A1", 11, "A1" + std::string(9, ' ')},
      {"ABCDEFGHIJKL", 11, "ABCDEFGHIJK"},
      {"ABC", 3, "ABC"},
      {"ABC", 0, ""},
      {"ABC", -5, ""},
      {"", 4, "    "},
      {"x", 300, "x" + std::string(254, ' ')},
      {std::string(255, 'y'), 256, std::string(255, 'y')},
      // Byte-wise: the cut may split a double-byte character.
      {Sjis("表示"), 3, Sjis("表示").substr(0, 3)},
      {Sjis("表"), 3, Sjis("表") + " "},
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(PadField(c.text, c.width).view(), c.expected) << Show(c.text) << " width " << c.width;
    if (c.width < 0 || c.width > 255) continue;
    // In place, for the widths it takes: the same bytes, nothing written behind them.
    char out[257];
    std::memset(out, '#', sizeof out);
    char* end = PadInto(out, c.text, c.width);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)), c.expected)
        << "in place: " << Show(c.text) << " width " << c.width;
    EXPECT_EQ(*end, '#');
  }
}

struct DirectoryCase {
  std::string path;
  std::string expected;
};

TEST(DirectoryOfTest, EndsAtTheLastSeparatorOutsideACharacter) {
  const DirectoryCase cases[] = {
      {"C:\\DATA\\ROUTE.TXT", "C:\\DATA\\"},
      {"ROUTE.TXT", ""},
      {"A:ROUTE.TXT", ""},
      {"C:\\DATA\\", "C:\\DATA\\"},
      {"", ""},
      {"\\", "\\"},
      {"/ROUTE.TXT", "/"},
      {"dir/sub/x.txt", "dir/sub/"},
      {"a\\b/c", "a\\b/"},
      {"a/b\\c", "a/b\\"},
      // 表 and ソ end in 0x5C: that byte belongs to the character.
      {Sjis("sub/表.txt"), "sub/"},
      {Sjis("表.txt"), ""},
      {Sjis("C:\\ソフト\\表"), Sjis("C:\\ソフト\\")},
      {Sjis("表\\x"), Sjis("表\\")},
      // 亜 (0x88 0x9F) is two lead-range bytes: the 0x5C behind it separates, the
      // 0x5C of 表 behind it does not.
      {Sjis("亜\\x"), Sjis("亜\\")},
      {Sjis("d\\亜表"), "d\\"},
      // A half-width katakana byte is no lead byte: the 0x5C behind it separates.
      {Sjis("ｶ\\x"), Sjis("ｶ\\")},
  };
  for (const DirectoryCase& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path).view(), c.expected) << Show(c.path);
  }
}

struct LeadCase {
  std::string text;
  std::vector<bool> lead;  // for positions 1, 2, ...
};

TEST(IsLeadByteAtTest, CountsTheRunOfLeadRangeBytes) {
  const LeadCase cases[] = {
      {"\x88\x9F\x88\x9F", {true, false, true, false}},
      {"\x83\x41\x88\x9F", {true, false, true, false}},
      {"ab", {false, false}},
      {Sjis("表示"), {true, false, true, false}},
      {Sjis("ｱ亜"), {false, true, false}},
      {Sjis("a亜亜亜b"), {false, true, false, true, false, true, false, false}},
      // The ends of the two lead-byte ranges.
      {"\x80", {false}},
      {"\x81", {true}},
      {"\x9F", {true}},
      {"\xA0", {false}},
      {"\xDF", {false}},
      {"\xE0", {true}},
      {"\xFC", {true}},
      {"\xFD", {false}},
      {"\xFF", {false}},
  };
  for (const LeadCase& c : cases) {
    ASSERT_EQ(c.lead.size(), c.text.size()) << Show(c.text);
    for (std::size_t position = 1; position <= c.text.size(); ++position) {
      EXPECT_EQ(IsLeadByteAt(c.text, position), c.lead[position - 1])
          << Show(c.text) << " at " << position;
    }
  }
}

TEST(FileExistsTest, TrueOnlyForAReadableFileAndLeavesNothingPending) {
  TempDir dir;
  ASSERT_EQ(TakeIoStatus(), 0);
  const fs::path file = dir.path() / "route.txt";
  const fs::path read_only = dir.path() / "ro.txt";
  const fs::path kanji = dir.path() / Sjis("経路表.txt");
  WriteBytes(file, "data");
  WriteBytes(read_only, "data");
  WriteBytes(kanji, "");
  fs::permissions(read_only,  // read-only
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(dir.path() / "sub");

  const std::pair<fs::path, bool> cases[] = {
      {file, true},
      {read_only, true},
      {kanji, true},
      {dir.path() / "missing.txt", false},
      {dir.path() / "sub", false},
      {dir.path() / "nodir" / "route.txt", false},
      {file / "route.txt", false},
  };
  for (const auto& [path, exists] : cases) {
    EXPECT_EQ(FileExists(NameBytes(path)), exists) << Show(path.string());
    EXPECT_EQ(TakeIoStatus(), 0) << Show(path.string());
  }
  EXPECT_EQ(ReadBytes(file), "data");
}

}  // namespace
