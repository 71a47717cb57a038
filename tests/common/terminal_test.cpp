// The conversion for a terminal: Shift-JIS characters to UTF-8 or UTF-16, host bytes
// left alone, and a character cut by a full buffer held back for the next delivery.
#include "common/terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "common/io.h"
#include "support/files.h"
#include "support/sjis.h"

namespace {

// Origins for the bytes of `sjis` followed by those of `host`, and both joined.
struct Block {
  std::string bytes;
  std::uint8_t host_bits[kTextBufferSize / 8] = {};
  std::uint8_t field_ends[kTextBufferSize / 8] = {};
  Block(const std::string& sjis, const std::string& host) : bytes(sjis + host) {
    for (std::uint32_t i = 0; i < bytes.size(); ++i) {
      MarkOrigin(host_bits, i, i >= sjis.size());
    }
  }
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes.data()); }
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
};

// `utf8` in the host's own text, as arguments and paths come: UTF-8 on POSIX, the
// ANSI code page (932 where the tests run) on Windows.
std::string HostText(const std::string& utf8) {
#ifdef _WIN32
  return Sjis(utf8);
#else
  return utf8;
#endif
}

std::string ForUtf8(const Block& block, bool hold_back, std::uint32_t* held) {
  unsigned char out[3 * kTextBufferSize];
  std::uint32_t n = ConvertForUtf8(block.data(), block.host_bits, block.field_ends, block.size(),
                                   hold_back, out, held);
  return std::string(reinterpret_cast<const char*>(out), n);
}

TEST(Terminal, DecodesEachKindOfByte) {
  struct Case {
    std::string bytes;
    char32_t point;
    std::uint32_t used;
  };
  const Case cases[] = {
      {"A", U'A', 1},          {"\x5C", U'\\', 1},  // a backslash stays one
      {"\x7F", 0x7F, 1},       {"\xB1", U'ｱ', 1},   // half-width katakana
      {"\xDF", U'ﾟ', 1},       {Sjis("東"), U'東', 2}, {Sjis("＼"), U'＼', 2},  // 0x815F
      {Sjis("①"), U'①', 2},     // an extension of code page 932
      {"\x93", 0xFFFD, 1},      // a lead byte with nothing behind it
      {"\x93\x09", 0xFFFD, 1},  // no partner: the tab is a character of its own
      {"\x81\x7F", 0xFFFD, 1},  // 0x7F is never a second byte
      {"\x85\x40", 0xFFFD, 1},  // a pair the code page leaves empty
      {"\x80", 0xFFFD, 1},     {"\xA0", 0xFFFD, 1},    {"\xFD", 0xFFFD, 1},    {"\xFF", 0xFFFD, 1},
  };
  for (const Case& c : cases) {
    std::uint32_t used = 0;
    char32_t point = DecodeCp932(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                 static_cast<std::uint32_t>(c.bytes.size()), &used);
    EXPECT_EQ(static_cast<std::uint32_t>(point), static_cast<std::uint32_t>(c.point))
        << Show(c.bytes);
    EXPECT_EQ(used, c.used) << Show(c.bytes);
  }
}

TEST(Terminal, ConvertsShiftJisAndLeavesHostBytes) {
  struct Case {
    const char* name;
    std::string sjis;
    std::string host;
    bool hold_back;
    std::string utf8;
    std::uint32_t held;
  };
  const Case cases[] = {
      {"kanji and kana", Sjis("[警告] 東京ｱ"), "", false, "[警告] 東京ｱ", 0},
      // Host bytes (a path in the host's own text) come out as that text in UTF-8.
      {"host path", Sjis("[警告] "), HostText("ルート/経路.TXT"), false, "[警告] ルート/経路.TXT",
       0},
#ifndef _WIN32
      // POSIX host text is UTF-8 already: its bytes pass unchanged, valid or not.
      {"host bytes that are no UTF-8", "", "\x93\x8C\x82", false, "\x93\x8C\x82", 0},
#endif
      {"lone lead byte at a final delivery", "A\x93", "", false, "A\uFFFD", 0},
      {"lead byte cut off by a full buffer", "A\x93", "", true, "A", 1},
      // 0x81 0x81 is one character: the second 0x81 is no lead byte to hold back.
      {"lead-range second byte", "A\x81\x81", "", true, "A＝", 0},
      {"lead byte before host text", "A\x93", "B", true, "A\uFFFDB", 0},
      {"host text at the end is not held", Sjis("東"), "/", true, "東/", 0},
      {"bytes that begin no character", "\x80\xA0\xFD", "", false, "\uFFFD\uFFFD\uFFFD", 0},
  };
  for (const Case& c : cases) {
    std::uint32_t held = 9;
    EXPECT_EQ(Show(ForUtf8(Block(c.sjis, c.host), c.hold_back, &held)), Show(c.utf8)) << c.name;
    EXPECT_EQ(held, c.held) << c.name;
  }
}

TEST(Terminal, ConvertsForAConsoleInUtf16) {
  Block block(Sjis("東京ｱ") + "\x93", "ab");
  char16_t out[kTextBufferSize];
  std::uint32_t held = 9;
  std::uint32_t n = ConvertForConsole(block.data(), block.host_bits, block.field_ends, block.size(),
                                      false, out, &held);
  EXPECT_EQ(std::u16string(out, n), u"東京ｱ\uFFFDab");
  EXPECT_EQ(held, 0u);
  Block cut("A\x93", "");
  n = ConvertForConsole(cut.data(), cut.host_bits, cut.field_ends, cut.size(), true, out, &held);
  EXPECT_EQ(std::u16string(out, n), u"A");
  EXPECT_EQ(held, 1u);
}

// A field that ends inside a character: its lead byte is U+FFFD and the text behind it
// keeps all its bytes, whether the field ends inside the buffer or at its end (where
// nothing is held back for the next delivery).
TEST(Terminal, AFieldEndsItsCharacter) {
  const std::string cut = Sjis("羽田") + "\x8B";  // 羽田空 cut after its lead byte
  Block inside(cut + Sjis("を"), "");
  MarkFieldEnd(inside.field_ends, static_cast<std::uint32_t>(cut.size() - 1), true);
  std::uint32_t held = 9;
  EXPECT_EQ(Show(ForUtf8(inside, true, &held)), Show("羽田\uFFFDを"));
  EXPECT_EQ(held, 0u);
  char16_t units[kTextBufferSize];
  std::uint32_t n = ConvertForConsole(inside.data(), inside.host_bits, inside.field_ends,
                                      inside.size(), true, units, &held);
  EXPECT_EQ(std::u16string(units, n), u"羽田\uFFFDを");
  Block at_end(cut, "");
  MarkFieldEnd(at_end.field_ends, at_end.size() - 1, true);
  EXPECT_EQ(Show(ForUtf8(at_end, true, &held)), Show("羽田\uFFFD"));
  EXPECT_EQ(held, 0u);
  Block unmarked(cut + Sjis("を"), "");  // the pairing the marks prevent
  EXPECT_NE(Show(ForUtf8(unmarked, true, &held)), Show("羽田\uFFFDを"));
}

// Through a stream: a kanji whose first byte fills the 128-byte buffer arrives whole,
// host text keeps its bytes, and a lead byte left at the close shows as U+FFFD.
TEST(Terminal, StreamDeliversASplitCharacterWhole) {
  ASSERT_EQ(TakeIoStatus(), 0);
  TempDir dir;
  const auto file = dir.path() / "shown.txt";
  TextStream stream;
  CreateText(stream, NameBytes(file));
  ASSERT_EQ(TakeIoStatus(), 0);
  stream.conversion = HostTerminal::kUtf8;  // as a terminal in a UTF-8 locale would be
  WriteText(stream, std::string(127, 'x'));
  WriteText(stream, Sjis("東京"));
  WriteHostText(stream, HostText("/経路"));
  WriteLineEnd(stream);
  WriteText(stream, std::string(126, 'y'));
  WriteField(stream, "\x93");  // a field cut after a lead byte, right at the buffer's end
  WriteText(stream, Sjis("を"));
  WriteLineEnd(stream);
  WriteText(stream, "\x93");
  CloseText(stream);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(Show(ReadBytes(file)), Show(std::string(127, 'x') + "東京/経路\r\n" +
                                        std::string(126, 'y') + "\uFFFDを\r\n\uFFFD"));
}

// A line composed whole with its field ends given converts as the same line written
// piece by piece with WriteField for each field, wherever the buffer's end falls in it:
// each cut field's lead byte is U+FFFD, the byte behind it keeps its own character.
TEST(Terminal, WriteLineMarksTheFieldEndsItIsGiven) {
  ASSERT_EQ(TakeIoStatus(), 0);
  TempDir dir;
  const std::string code = "AB\x93";               // a code cut after a lead byte
  const std::string name = Sjis("羽田") + "\x8B";  // 羽田空 cut after its lead byte
  const std::string tail = Sjis("を");
  for (std::size_t front = 100; front < 140; ++front) {
    SCOPED_TRACE(front);
    const std::string lead(front, 'x');
    const std::string line = lead + code + "\t" + name + tail;
    const std::size_t fields[] = {front + code.size(), front + code.size() + 1 + name.size()};
    std::string shown[2];
    for (int whole = 0; whole < 2; ++whole) {
      const auto file = dir.path() / (whole ? "whole.txt" : "pieces.txt");
      TextStream stream;
      CreateText(stream, NameBytes(file));
      ASSERT_EQ(TakeIoStatus(), 0);
      stream.conversion = HostTerminal::kUtf8;  // as a terminal in a UTF-8 locale would be
      if (whole) {
        WriteLine(stream, line.data(), line.size(), fields);
      } else {
        WriteText(stream, lead);
        WriteField(stream, code);
        WriteChar(stream, '\t');
        WriteField(stream, name);
        WriteText(stream, tail);
        WriteLineEnd(stream);
      }
      CloseText(stream);
      EXPECT_EQ(TakeIoStatus(), 0);
      shown[whole] = ReadBytes(file);
    }
    EXPECT_EQ(Show(shown[1]), Show(shown[0]));
    EXPECT_EQ(Show(shown[1]), Show(lead + "AB\uFFFD\t羽田\uFFFDを\r\n"));
  }
}

}  // namespace
