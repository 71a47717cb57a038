// The line reader over bytes in memory (text/line_reader.h): a span of bytes, the same
// bytes fed in pieces of any size, and a text stream on a file holding them give the
// same lines, the same facts and the same count from the end marker.
#include "text/line_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/io.h"
#include "support/files.h"
#include "support/sjis.h"

namespace {

struct Line {
  std::string bytes;
  long long length;
  std::string cut;
  bool at_marker;
  bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << Show(line.bytes) << " (" << line.length << ", cut " << Show(line.cut)
             << (line.at_marker ? ", at 0x1A)" : ")");
}

struct Reading {
  std::vector<Line> lines;
  long long from_marker = 0;
  bool operator==(const Reading&) const = default;
};
void PrintTo(const Reading& reading, std::ostream* out) {
  for (const Line& line : reading.lines) *out << line << "; ";
  *out << "from the marker " << reading.from_marker;
}

Line LineOf(const ShortText& line, const LineFacts& facts) {
  return {std::string(line.view()), facts.length, std::string(facts.cut_start.view()),
          facts.at_end_marker};
}

Reading ReadSpan(const std::string& bytes) {
  SpanLines lines{bytes, 0};
  Reading reading;
  while (!AtEndOfText(lines) && reading.lines.size() < 1000) {
    ShortText line;
    LineFacts facts;
    ReadTextLine(lines, line, facts);
    reading.lines.push_back(LineOf(line, facts));
  }
  reading.from_marker = CountBytesFromEndMarker(lines);
  return reading;
}

// The lines as TakeLine makes them from pieces of `piece` bytes, the way a stream
// feeds its buffer; a 0x1A ends the text.
Reading ReadInPieces(const std::string& bytes, std::size_t piece) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
  std::size_t end = bytes.find('\x1A');
  if (end == std::string::npos) end = bytes.size();
  Reading reading;
  while (at < end && reading.lines.size() < 1000) {
    LineReader reader;
    ShortText line;
    StartLine(reader, line);
    while (!reader.done && at < bytes.size()) {
      std::size_t size = bytes.size() - at < piece ? bytes.size() - at : piece;
      at += TakeLine(reader, line, data + at, size);
    }
    FinishLine(reader);
    reading.lines.push_back(LineOf(line, reader.facts));
  }
  reading.from_marker = static_cast<long long>(bytes.size() - end);
  return reading;
}

class LineReaderTest : public ::testing::Test {
 protected:
  // A stream on a file holding `bytes`, its lines copied (ReadTextLine) or, `in_place`,
  // each a view into the stream's buffer or the spill, taken before the next read.
  Reading ReadStream(const std::string& bytes, bool in_place = false) {
    const std::filesystem::path file = dir_.path() / "in.txt";
    WriteBytes(file, bytes);
    TextStream stream;
    OpenTextForReading(stream, file.string());
    Reading reading;
    ShortText spill;
    while (!AtEndOfText(stream) && reading.lines.size() < 1000) {
      ShortText line;
      LineFacts facts;
      if (in_place) {
        line = ShortText(ReadTextLineInPlace(stream, spill, facts));
      } else {
        ReadTextLine(stream, line, facts);
      }
      reading.lines.push_back(LineOf(line, facts));
    }
    reading.from_marker = CountBytesFromEndMarker(stream);
    CloseText(stream);
    EXPECT_EQ(TakeIoStatus(), 0);
    return reading;
  }

  TempDir dir_;
};

TEST_F(LineReaderTest, ASpanPiecesAndAStreamReadTheSameLines) {
  const std::string long_line = std::string(255, 'a') + "0123456789ABCDEFGHIJ";
  const std::string kanji = Sjis("東京");
  const struct {
    const char* name;
    std::string bytes;
    Reading expected;
  } cases[] = {
      {"every line end",
       "A\r\nB\rC\nD",
       {{{"A", 1, "", false}, {"B", 1, "", false}, {"C", 1, "", false}, {"D", 1, "", false}}, 0}},
      {"empty lines",
       "\r\n\n\r\r\n",
       {{{"", 0, "", false}, {"", 0, "", false}, {"", 0, "", false}, {"", 0, "", false}}, 0}},
      {"CR LF across a 128-byte block",
       std::string(127, 'x') + "\r\nB",
       {{{std::string(127, 'x'), 127, "", false}, {"B", 1, "", false}}, 0}},
      {"long line",
       long_line + "\r\n" + kanji,
       {{{long_line.substr(0, 255), 275, "0123456789ABCDEF", false}, {kanji, 4, "", false}}, 0}},
      {"exactly 255 bytes",
       std::string(255, 'b') + "\n",
       {{{std::string(255, 'b'), 255, "", false}}, 0}},
      {"marker inside a line", "A\x1A" + std::string(300, 'z'), {{{"A", 1, "", true}}, 301}},
      {"CR before the marker", "A\r\x1Az", {{{"A", 1, "", false}}, 2}},
      {"marker first", "\x1A\r\n", {{}, 3}},
      {"nothing", "", {{}, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadSpan(c.bytes), c.expected);
    EXPECT_EQ(ReadStream(c.bytes), c.expected);
    EXPECT_EQ(ReadStream(c.bytes, true), c.expected);
    for (std::size_t piece : {1, 2, 3, 7, 128}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(ReadInPieces(c.bytes, piece), c.expected);
    }
  }
}

// Lines of 0 to 40 bytes with every kind of line end, so that over 5 KB a line starts,
// ends and has its CR and LF at every place of the 128-byte blocks a stream reads in
// (a CR as a block's last byte with its LF in the next among them).
TEST_F(LineReaderTest, LinesAtEveryPlaceOfTheBlocks) {
  const char* const ends[] = {"\r\n", "\n", "\r", "\r\n\n"};
  std::string bytes;
  Reading expected;
  for (std::size_t i = 0; bytes.size() < 5000; ++i) {
    std::string line(i * 7 % 41, 'a');
    for (std::size_t k = 0; k < line.size(); ++k) line[k] = static_cast<char>('a' + (i + k) % 26);
    if (i % 5 == 2 && !line.empty()) line[line.size() / 2] = '\t';  // no stop, below 0x1B
    const std::string end = ends[i % 4];
    bytes += line + end;
    expected.lines.push_back({line, static_cast<long long>(line.size()), "", false});
    if (end == "\r\n\n") expected.lines.push_back({"", 0, "", false});
  }
  bytes += "last\x1A!";
  expected.lines.push_back({"last", 4, "", true});
  expected.from_marker = 2;
  ASSERT_LT(expected.lines.size(), 1000u);
  EXPECT_EQ(ReadSpan(bytes), expected);
  EXPECT_EQ(ReadStream(bytes, true), expected);
  EXPECT_EQ(ReadInPieces(bytes, 1), expected);
}

}  // namespace
