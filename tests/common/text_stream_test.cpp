// Text streams: line input with its line ends, the 255-byte cut and the end
// marker; output with widths, 128-byte block delivery and the failure numbers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/io.h"
#include "modes.h"
#include "support/files.h"
#include "support/sjis.h"

namespace fs = std::filesystem;

namespace {

class TextStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TakeIoStatus(), 0) << "a failure was left pending"; }

  // Every line of a file holding `bytes`, read the way the tools read: until
  // AtEndOfText. Each read must leave no failure pending.
  std::vector<std::string> LinesOf(const std::string& bytes) {
    const fs::path file = dir_.path() / "in.txt";
    WriteBytes(file, bytes);
    TextStream stream;
    OpenTextForReading(stream, file.string());
    EXPECT_EQ(TakeIoStatus(), 0);
    std::vector<std::string> lines;
    while (!AtEndOfText(stream) && lines.size() < 100) {
      ShortText line;
      ReadTextLine(stream, line);
      EXPECT_EQ(TakeIoStatus(), 0);
      lines.emplace_back(line.view());
    }
    // At the end the line is empty, again and again, and that is no failure.
    for (int i = 0; i < 2; ++i) {
      ShortText line("stale");
      ReadTextLine(stream, line);
      EXPECT_TRUE(line.empty());
      EXPECT_TRUE(AtEndOfText(stream));
      EXPECT_EQ(TakeIoStatus(), 0);
    }
    CloseText(stream);
    EXPECT_EQ(TakeIoStatus(), 0);
    return lines;
  }

  // Size of `file` now, or -1 when it cannot be asked.
  static long SizeOf(const fs::path& file) {
#ifdef _WIN32
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? -1 : static_cast<long>(size);
#else
    struct stat info;
    return stat(file.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
#endif
  }

  TempDir dir_;
};

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST_F(TextStreamTest, ReadTextLineSplitsAtEveryLineEnd) {
  const std::string x255(255, 'x');
  const std::string y127(127, 'y');
  const LineCase cases[] = {
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"LF alone", "A\nB\n", {"A", "B"}},
      {"LF then CR", "A\n\rB", {"A", "", "B"}},
      {"CR alone", "A\rB", {"A", "B"}},
      {"CR CR LF", "A\r\r\nB", {"A", "", "B"}},
      {"mixed", "A\r\nB\nC\rD", {"A", "B", "C", "D"}},
      {"last line without line end", "A\r\nB", {"A", "B"}},
      {"CR LF only", "\r\n", {""}},
      {"LF only", "\n", {""}},
      {"empty line before the end", "A\r\n\r\n", {"A", ""}},
      {"empty file", "", {}},
      {"0x1A after a line",
       "A\r\n\x1A"
       "B\r\n",
       {"A"}},
      {"0x1A right behind a line", "A\x1A", {"A"}},
      {"0x1A inside a line",
       "AB\x1A"
       "CD\r\nE\r\n",
       {"AB"}},
      {"0x1A first",
       "\x1A"
       "A\r\n",
       {}},
      {"CR LF across the 128-byte refill", y127 + "\r\nB", {y127, "B"}},
      {"other bytes unchanged",
       std::string("\t\x00\x0C\x7F\xFF ", 6) + Sjis("表示　ｶﾅ") + "\r\n",
       {std::string("\t\x00\x0C\x7F\xFF ", 6) + Sjis("表示　ｶﾅ")}},
      {"255 bytes whole", x255 + "\r\nB", {x255, "B"}},
      {"256 bytes cut", x255 + "z\r\nB", {x255, "B"}},
      {"300 bytes cut, rest skipped", x255 + std::string(45, 'z') + "\r\nB\r\n", {x255, "B"}},
      {"300 bytes cut, LF end", x255 + std::string(45, 'z') + "\nB", {x255, "B"}},
      {"cut line ending in LF CR", x255 + "z\n\rB", {x255, "", "B"}},
      {"cut line running into 0x1A",
       x255 + "zz\x1A"
              "B",
       {x255}},
      {"cut line without line end", x255 + "zzz", {x255}},
  };
  for (const LineCase& c : cases) {
    std::vector<std::string> got = LinesOf(c.bytes);
    ASSERT_EQ(got.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], c.lines[i]) << c.name << ", line " << i + 1 << ": " << Show(got[i]);
    }
  }
}

// A line end or 0x1A at every place of the groups of bytes a line is scanned in, with
// and without a tab (a control byte that is no stop) in front of it.
TEST_F(TextStreamTest, ReadTextLineFindsTheStopAtEveryPlace) {
  for (std::size_t n = 0; n <= 40; ++n) {
    for (const char* stop : {"\r\n", "\n", "\r", "\x1A"}) {
      std::string line(n, 'a');
      for (std::size_t i = 0; i < n; ++i) line[i] = static_cast<char>('a' + i % 26);
      if (n % 3 == 1) line[n / 2] = '\t';
      // A text that is nothing before its 0x1A has no line at all.
      bool marker = std::string(stop) == "\x1A";
      std::vector<std::string> expected;
      if (n > 0 || !marker) expected.push_back(line);
      if (!marker) expected.push_back("B");
      std::vector<std::string> got = LinesOf(line + stop + "B");
      EXPECT_EQ(got, expected) << n << " bytes, then " << Show(stop);
    }
  }
}

// The facts beside each line: the uncut length and the first cut bytes, a 0x1A that
// ended the text inside a line, and the bytes from the 0x1A to the end of the input
// (which cross 128-byte buffers here). The lines are the same as ReadTextLine's.
TEST_F(TextStreamTest, LineFactsTellWhatReadTextLineLeavesOut) {
  const std::string long_line = std::string(255, 'a') + "0123456789ABCDEFGHIJ";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<long long> lengths;
    std::string cut;  // of the first line
    bool at_marker;   // of the last line
    long long from_marker;
  } cases[] = {
      {"long line",
       long_line + "\r\nB",
       {long_line.substr(0, 255), "B"},
       {275, 1},
       "0123456789ABCDEF",
       false,
       0},
      {"marker inside a line", "A\x1A" + std::string(300, 'z'), {"A"}, {1}, "", true, 301},
      {"marker after a line end", "A\r\n\x1A\x1A", {"A"}, {1}, "", false, 2},
      {"marker as the last byte", "A\n\x1A", {"A"}, {1}, "", false, 1},
      {"no marker", "A\rB", {"A", "B"}, {1, 1}, "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf(c.bytes), c.lines);
    const fs::path file = dir_.path() / "facts.txt";
    WriteBytes(file, c.bytes);
    TextStream stream;
    OpenTextForReading(stream, file.string());
    std::vector<long long> lengths;
    LineFacts facts;
    std::string cut;
    while (!AtEndOfText(stream)) {
      ShortText line;
      ReadTextLine(stream, line, facts);
      if (lengths.empty()) cut = std::string(facts.cut_start.view());
      lengths.push_back(facts.length);
    }
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(cut, c.cut);
    EXPECT_EQ(facts.at_end_marker, c.at_marker);
    EXPECT_EQ(CountBytesFromEndMarker(stream), c.from_marker);
    EXPECT_TRUE(AtEndOfText(stream));
    EXPECT_EQ(CountBytesFromEndMarker(stream), 0);
    CloseText(stream);
    EXPECT_EQ(TakeIoStatus(), 0);
  }
}

// Skipping k lines (as a checker's reader ahead does: AtEndOfText, then SkipTextLines
// for the lines still to pass) leaves the stream where reading k lines leaves it, for
// every k: line ends of every kind, a CR whose LF lies in the next buffer, lines far
// longer than 255 bytes and than the buffers, and a 0x1A inside a line.
TEST_F(TextStreamTest, SkippedLinesAreTheLinesReadTextLineReads) {
  std::string mixed;
  const char* ends[] = {"\r\n", "\n", "\r", "\r\n"};
  for (int i = 0; i < 60; ++i) {
    std::size_t length = i % 7 == 3 ? 300 + 37 * i : static_cast<std::size_t>(i * 5 % 131);
    mixed += std::string(length, static_cast<char>('a' + i % 26)) + ends[i % 4];
  }
  const std::string texts[] = {
      mixed,
      mixed + "last",
      std::string(127, 'c') + "\r\nD\r\n",  // the CR ends a 128-byte buffer
      "A\r\nB" + std::string(400, 'b') + "\x1A" + "after\r\nmore\r\n",
      "\r\n\r\n\n\r",
  };
  for (const std::string& text : texts) {
    const std::vector<std::string> lines = LinesOf(text);
    const fs::path file = dir_.path() / "skip.txt";
    WriteBytes(file, text);
    for (std::size_t k = 0; k <= lines.size() + 1; ++k) {
      TextStream stream;
      OpenTextForReading(stream, file.string());
      std::size_t passed = 0;
      while (passed < k && !AtEndOfText(stream)) {
        std::int64_t n = SkipTextLines(stream, static_cast<std::int64_t>(k - passed));
        ASSERT_GE(n, 1) << "no line passed, " << k << " asked";
        passed += static_cast<std::size_t>(n);
      }
      EXPECT_EQ(TakeIoStatus(), 0);
      EXPECT_EQ(passed, std::min(k, lines.size()));
      std::vector<std::string> rest;
      while (!AtEndOfText(stream)) {
        ShortText line;
        ReadTextLine(stream, line);
        rest.emplace_back(line.view());
      }
      EXPECT_EQ(rest,
                std::vector<std::string>(lines.begin() + static_cast<long>(passed), lines.end()))
          << "after skipping " << k << " of " << lines.size() << " lines";
      CloseText(stream);
      EXPECT_EQ(TakeIoStatus(), 0);
    }
  }
}

TEST_F(TextStreamTest, AtEndOfTextMovesPastNothing) {
  const fs::path file = dir_.path() / "in.txt";
  WriteBytes(file, "AB\r\n");
  TextStream stream;
  OpenTextForReading(stream, file.string());
  EXPECT_FALSE(AtEndOfText(stream));
  EXPECT_FALSE(AtEndOfText(stream));
  ShortText line;
  ReadTextLine(stream, line);
  EXPECT_EQ(line.view(), "AB");
  EXPECT_TRUE(AtEndOfText(stream));
  CloseText(stream);
  EXPECT_EQ(TakeIoStatus(), 0);
}

TEST_F(TextStreamTest, PendingFailureMakesReadsAndWritesDoNothing) {
  const fs::path in = dir_.path() / "in.txt";
  const fs::path out = dir_.path() / "out.txt";
  WriteBytes(in, "A\r\nB\r\n");
  TextStream reader;
  TextStream writer;
  OpenTextForReading(reader, in.string());
  CreateText(writer, out.string());
  ASSERT_EQ(TakeIoStatus(), 0);

  TextStream missing;
  OpenTextForReading(missing, (dir_.path() / "missing.txt").string());  // leaves 2
  ShortText line("stale");
  ReadTextLine(reader, line);
  EXPECT_TRUE(line.empty());
  WriteText(writer, "lost");
  WriteLineEnd(writer);
  EXPECT_EQ(TakeIoStatus(), 2) << "the first failure stays pending";

  // Nothing was consumed or buffered while the failure was pending.
  ReadTextLine(reader, line);
  EXPECT_EQ(line.view(), "A");
  CloseText(writer);
  CloseText(reader);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(ReadBytes(out), "");
}

// A file gets whole 128-byte blocks and the rest at the close; in the coalesced mode
// the blocks wait in the log and reach the host all at once when the close plays it.
class TextOutputInBothModesTest : public InBothModes {
 protected:
  static long SizeOf(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? -1 : static_cast<long>(size);
  }
  TempDir dir_;
};
INSTANTIATE_IN_BOTH_MODES(TextOutputInBothModesTest);

// Bytes read ahead as they are (ReadBlockInto) and handed back (ReadLeadFirst) are read
// first, then the handle goes on behind them: the lines are the source's, in either
// encoding, whatever the cut (here inside a UTF-8 character), with no byte twice or lost.
TEST_P(TextOutputInBothModesTest, BytesReadAheadAreReadFirstThenTheRest) {
  const std::string tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";  // 東京 in UTF-8
  const std::string line = std::string(60, 'a') + tokyo + "\r\n";
  std::string source;
  for (int i = 0; i < 5; ++i) source += line;
  const fs::path file = dir_.path() / "in.txt";
  WriteBytes(file, source);
  for (const auto& [bytes, expected_line] :
       {std::pair{SourceBytes::kAsIs, std::string(60, 'a') + tokyo},
        std::pair{SourceBytes::kUtf8, std::string(60, 'a') + Sjis("東京")}}) {
    for (std::uint32_t ahead : {0u, 61u, 128u, 200u}) {
      SCOPED_TRACE(ahead);
      TextStream stream;
      OpenTextForReading(stream, file.string());
      unsigned char first[256];
      std::uint32_t count = 0;
      while (count < ahead) {
        std::uint32_t room = ahead - count < 128 ? ahead - count : 128;
        std::uint32_t n = ReadBlockInto(stream, first + count, room);
        ASSERT_GT(n, 0u);
        count += n;
      }
      SetSourceBytes(stream, bytes);
      ReadLeadFirst(stream, first, count, false);
      std::vector<std::string> lines;
      while (!AtEndOfText(stream) && lines.size() < 10) {
        ShortText text;
        ReadTextLine(stream, text);
        lines.emplace_back(text.view());
      }
      EXPECT_EQ(lines, std::vector<std::string>(5, expected_line));
      CloseText(stream);
      EXPECT_EQ(TakeIoStatus(), 0);
    }
  }
}

TEST_P(TextOutputInBothModesTest, FileOutputIsDeliveredIn128ByteBlocksAndAtClose) {
  const fs::path out = dir_.path() / "out.txt";
  const long block = Model() ? 128 : 0;  // what the host has of each delivered block
  TextStream stream;
  CreateText(stream, out.string());
  ASSERT_EQ(TakeIoStatus(), 0);
  ASSERT_EQ(SizeOf(out), 0);

  WriteText(stream, std::string(127, 'a'));
  EXPECT_EQ(SizeOf(out), 0);
  WriteText(stream, "b");
  EXPECT_EQ(SizeOf(out), block);
  WriteLineEnd(stream);  // a file is buffered: no delivery at the line end
  FinishWrite(stream);
  EXPECT_EQ(SizeOf(out), block);
  WriteText(stream, std::string(126, 'c'));
  EXPECT_EQ(SizeOf(out), 2 * block);
  WriteText(stream, std::string(44, 'd'));
  EXPECT_EQ(SizeOf(out), 2 * block);
  EXPECT_EQ(TakeIoStatus(), 0);

  CloseText(stream);
  EXPECT_EQ(TakeIoStatus(), 0);
  // Everything, and nothing appended at the close.
  EXPECT_EQ(ReadBytes(out),
            std::string(127, 'a') + "b\r\n" + std::string(126, 'c') + std::string(44, 'd'));
}

TEST_F(TextStreamTest, ImmediateStreamDeliversAtFinishWriteAndLineEnd) {
  const fs::path out = dir_.path() / "err.txt";
  WriteBytes(out, "");
  const int saved = dup(2);
  ASSERT_GE(saved, 0);
  {
#ifdef _WIN32
    int fd = _wopen(out.c_str(), O_WRONLY | O_BINARY);  // dup2 onto 2 also sets the handle
#else
    int fd = open(out.c_str(), O_WRONLY);
#endif
    ASSERT_GE(fd, 0);
    ASSERT_NE(dup2(fd, 2), -1);  // the C runtime on Windows returns 0, POSIX the new descriptor
    close(fd);
  }
  TextStream channel;
  OpenStandardText(channel, 2, true, Delivery::kImmediate);
  WriteText(channel, "prompt ");
  const long before_finish = SizeOf(out);
  FinishWrite(channel);
  const long after_finish = SizeOf(out);
  WriteText(channel, "line");
  WriteLineEnd(channel);
  const long after_line_end = SizeOf(out);
  CloseText(channel);  // an inherited handle stays open
  const bool still_open = write(2, "!", 1) == 1;
  dup2(saved, 2);
  close(saved);

  EXPECT_EQ(before_finish, 0);
  EXPECT_EQ(after_finish, 7);
  EXPECT_EQ(after_line_end, 13);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(ReadBytes(out), "prompt line\r\n!");
}

struct WidthCase {
  std::string text;
  int width;
  std::string expected;
};

TEST_F(TextStreamTest, WriteTextAndWriteCharRightAlignWithoutCutting) {
  const WidthCase text_cases[] = {
      {"AB", 0, "AB"}, {"AB", 1, "AB"},  {"AB", 2, "AB"}, {"AB", 5, "   AB"},
      {"", 3, "   "},  {"AB", -4, "AB"}, {"", 0, ""},     {Sjis("表"), 4, "  " + Sjis("表")},
  };
  const WidthCase char_cases[] = {
      {"X", 0, "X"}, {"X", 1, "X"}, {"X", 3, "  X"}, {"X", -2, "X"}, {"\x82", 2, " \x82"},
  };
  const fs::path out = dir_.path() / "out.txt";
  TextStream stream;
  CreateText(stream, out.string());
  std::string expected;
  for (const WidthCase& c : text_cases) {
    WriteText(stream, c.text, c.width);
    WriteLineEnd(stream);
    expected += c.expected + "\r\n";
  }
  for (const WidthCase& c : char_cases) {
    WriteChar(stream, static_cast<unsigned char>(c.text[0]), c.width);
    WriteLineEnd(stream);
    expected += c.expected + "\r\n";
  }
  CloseText(stream);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(Show(ReadBytes(out)), Show(expected));
}

// A line composed whole goes out as its pieces and a line end would, across blocks.
TEST_F(TextStreamTest, WriteLineIsTheBytesAndCrLf) {
  const fs::path out = dir_.path() / "out.txt";
  TextStream stream;
  CreateText(stream, out.string());
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    std::string line(static_cast<std::size_t>(i * 7 % 131), static_cast<char>('A' + i % 26));
    WriteLine(stream, line.data(), line.size());
    expected += line + "\r\n";
  }
  CloseText(stream);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(Show(ReadBytes(out)), Show(expected));
}

// The old bytes stay until the first write (see OutputsTest), then the file is empty.
TEST_F(TextStreamTest, CreateTextEmptiesAnExistingFile) {
  const fs::path out = dir_.path() / "out.txt";
  WriteBytes(out, "old content that is longer\r\n");
  TextStream stream;
  CreateText(stream, out.string());
  WriteText(stream, "new");
  EXPECT_EQ(SizeOf(out), 0);
  CloseText(stream);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(ReadBytes(out), "new");
}

TEST_F(TextStreamTest, LongNamesReachTheHostWhole) {
  const std::string name(90, 'n');
  const fs::path out = dir_.path() / name;
  TextStream stream;
  CreateText(stream, out.string());
  WriteText(stream, "x");
  CloseText(stream);
  ASSERT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(ReadBytes(out), "x");
  EXPECT_FALSE(fs::exists(dir_.path() / name.substr(0, 79)));

  OpenTextForReading(stream, out.string());
  ShortText line;
  ReadTextLine(stream, line);
  CloseText(stream);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(line.view(), "x");
}

struct OpenFailure {
  const char* name;
  fs::path path;
  bool create;
  std::uint16_t error;
};

TEST_F(TextStreamTest, FailedOpensLeaveTheHostErrorNumber) {
  const fs::path file = dir_.path() / "file.txt";
  const fs::path read_only = dir_.path() / "ro.txt";
  const fs::path directory = dir_.path() / "sub";
  WriteBytes(file, "x");
  WriteBytes(read_only, "keep");
  fs::permissions(read_only,  // read-only
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(directory);
  const OpenFailure cases[] = {
      {"missing file", dir_.path() / "missing.txt", false, 2},
      {"missing directory", dir_.path() / "nodir" / "x.txt", false, 3},
      {"through a file", file / "x.txt", false, 3},
      {"component too long", dir_.path() / std::string(300, 'n'), false, 3},
      {"a directory", directory, false, 5},
      {"create in missing directory", dir_.path() / "nodir" / "x.txt", true, 3},
      {"create over read-only file", read_only, true, 5},
      {"create over a directory", directory, true, 5},
  };
  for (const OpenFailure& c : cases) {
    TextStream stream;
    if (c.create) {
      CreateText(stream, c.path.string());
    } else {
      OpenTextForReading(stream, c.path.string());
    }
    EXPECT_EQ(TakeIoStatus(), c.error) << c.name;
    EXPECT_EQ(stream.state, StreamState::kClosed) << c.name;
  }
  EXPECT_EQ(ReadBytes(read_only), "keep");
  EXPECT_FALSE(fs::exists(dir_.path() / "nodir"));
}

TEST_F(TextStreamTest, WrongStateGivesItsNumber) {
  TextStream closed;
  ShortText line;
  ReadTextLine(closed, line);
  EXPECT_EQ(TakeIoStatus(), 104);
  WriteText(closed, "x");
  EXPECT_EQ(TakeIoStatus(), 105);
  CloseText(closed);
  EXPECT_EQ(TakeIoStatus(), 103);

  const fs::path file = dir_.path() / "in.txt";
  WriteBytes(file, "A\r\n");
  TextStream reader;
  OpenTextForReading(reader, file.string());
  WriteText(reader, "x");
  EXPECT_EQ(TakeIoStatus(), 105);
  CloseText(reader);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(ReadBytes(file), "A\r\n");
}

TEST_F(TextStreamTest, FullDeviceIsWriteError101) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no full device";
#endif
  TextStream stream;
  CreateText(stream, "/dev/full");
  ASSERT_EQ(TakeIoStatus(), 0);
  WriteText(stream, "x");
  WriteLineEnd(stream);  // a character device: delivered at the line end
  EXPECT_EQ(TakeIoStatus(), 101);
  CloseText(stream);
  TakeIoStatus();
}

}  // namespace
