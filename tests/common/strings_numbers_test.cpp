// Short strings, FormatInteger and ParseInteger.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/sjis.h"
#include "text/numbers.h"
#include "text/short_string.h"

namespace {

// The kept part is a prefix counted in bytes, so the 300 x's already overfill the 255 bytes of a
// ShortText and nothing of "tail" shows up.
TEST(ShortStringTest, AssignmentKeepsTheFirstCapacityBytes) {
  ShortString<4> small("abcdef");
  EXPECT_EQ(small.view(), "abcd");
  EXPECT_TRUE(small.full());

  ShortText line(std::string(300, 'x') + "tail");
  EXPECT_EQ(line.view(), std::string(255, 'x'));

  // A double-byte character counts as two bytes and may be split by the cut.
  ShortString<3> kanji(Sjis("表示"));
  EXPECT_EQ(kanji.view(), Sjis("表示").substr(0, 3));

  // Assigning a longer short string cuts it the same way.
  ShortString<2> narrowed = ShortText("xyz");
  EXPECT_EQ(narrowed.view(), "xy");
}

// Append takes what still fits and drops the rest: "abc" leaves room for two of the five bytes, so
// "defg" adds only "de". The single byte that follows meets a full string and changes nothing. At
// counts from 1, so At(5) is the last byte.
TEST(ShortStringTest, AppendStopsAtCapacity) {
  ShortString<5> text("abc");
  text.Append("defg");
  EXPECT_EQ(text.view(), "abcde");
  text.Append(static_cast<unsigned char>('z'));
  EXPECT_EQ(text.view(), "abcde");
  EXPECT_EQ(text.At(1), 'a');
  EXPECT_EQ(text.At(5), 'e');
}

// Every length a copy is made in pieces for, into another string, onto a part of the same
// string (the rest of a line moved to its front, as NextToken does) and behind bytes held.
TEST(ShortStringTest, CopiesOfEveryShortLengthKeepEachByte) {
  std::string bytes(60, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>('A' + i % 26 + i / 26);
  for (std::size_t n = 0; n <= 40; ++n) {
    SCOPED_TRACE(n);
    ShortText copy(std::string_view(bytes).substr(3, n));
    EXPECT_EQ(copy.view(), bytes.substr(3, n));
    for (std::size_t from : {1, 3, 9}) {
      ShortText line(bytes);
      line.Assign(line.view().substr(from, n));
      EXPECT_EQ(line.view(), bytes.substr(from, n)) << "from " << from;
    }
    ShortText held("xy");
    held.Append(std::string_view(bytes).substr(0, n));
    EXPECT_EQ(held.view(), "xy" + bytes.substr(0, n));
  }
}

TEST(ShortStringTest, JoinCutsTo255Bytes) {
  const std::string first(250, 'a');
  const std::string second = "0123456789";
  // 250 + 10 bytes is 5 more than fit, so the second part loses its last five digits.
  ShortText joined = Join(first, second);
  EXPECT_EQ(joined.size(), 255u);
  EXPECT_EQ(joined.view(), first + "01234");
  EXPECT_EQ(Join("AB", Sjis("経路")).view(), "AB" + Sjis("経路"));
}

// The width is a minimum: shorter numbers get blanks in front, longer ones stay whole, and zero or
// a negative width adds none.
struct FormatCase {
  std::int64_t value;
  int width;
  const char* expected;
};

TEST(FormatIntegerTest, RightAlignsWithoutCutting) {
  const FormatCase cases[] = {
      {7, 4, "   7"},
      {255, 4, " 255"},
      {-12, 6, "   -12"},
      {123456, 4, "123456"},
      {0, 0, "0"},
      {0, 3, "  0"},
      {-1, 0, "-1"},
      {42, -3, "42"},
      {-32768, 6, "-32768"},
      {4294967296LL, 0, "4294967296"},
      {INT64_MIN, 0, "-9223372036854775808"},
      {INT64_MAX, 22, "   9223372036854775807"},
      {4294967295LL, 0, "4294967295"},
      {-4294967296LL, 12, " -4294967296"},
      {99, 0, "99"},
      {100, 5, "  100"},
      {-9, 2, "-9"},
      // Around the groups of three digits: zeros inside a group, the largest of two
      // groups, the first past them, and blanks past eight.
      {1005, 0, "1005"},
      {-1000, 8, "   -1000"},
      {999999, 7, " 999999"},
      {1000000, 0, "1000000"},
      {5, 12, "           5"},
      {-32768, 16, "          -32768"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatInteger(c.value, c.width).view(), c.expected)
        << "value " << c.value << " width " << c.width;
    // The same bytes written in place, and nothing behind the room it is given.
    char out[32];
    std::memset(out, '#', sizeof out);
    char* end = FormatIntegerInto(out, c.value, c.width);
    EXPECT_EQ(std::string_view(out, static_cast<std::size_t>(end - out)), c.expected)
        << "in place: value " << c.value << " width " << c.width;
    EXPECT_EQ(out[c.width > 20 ? c.width : 20], '#');
  }
}

// Position 0 means the whole text was accepted; otherwise it is the place, counted from 1, where
// parsing stopped.
struct ParseCase {
  const char* text;
  std::int16_t value;
  std::uint16_t position;
};

// The low 16 bits are read as a signed number: 40000 - 65536 gives -25536, 70000 - 65536 gives
// 4464, and 2147483647 (0x7FFFFFFF) ends in 0xFFFF, which is -1.
TEST(ParseIntegerTest, AcceptsDecimalAndHexadecimalReducedTo16Bits) {
  const ParseCase cases[] = {
      {"123", 123, 0},
      {"  -45", -45, 0},
      {"+7", 7, 0},
      {"$1F", 31, 0},
      {"$1f", 31, 0},
      {"-$10", -16, 0},
      {"$FFFF", -1, 0},
      {"40000", -25536, 0},
      {"65536", 0, 0},
      {"70000", 4464, 0},
      {"2147483647", -1, 0},
      {"$000000001", 1, 0},
      {"-2147483647", 1, 0},
      {"$FFFFFFFF", -1, 0},
      {"0", 0, 0},
      {"-0", 0, 0},
      {"32767", 32767, 0},
      {"-32768", -32768, 0},
      {"0000000000012", 12, 0},
  };
  for (const ParseCase& c : cases) {
    ParsedInteger parsed = ParseInteger(c.text);
    EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(parsed.position, c.position) << '"' << c.text << '"';
  }
}

// The number the text spells, before the 16-bit reduction, for telling a wrap.
TEST(ParseIntegerTest, KeepsTheWrittenNumberBesideTheReducedValue) {
  // Hexadecimal may fill 32 bits, while decimal ends at 2147483647. One more is rejected and
  // leaves 0 here, as "x" does, so a written 0 alone does not tell a failure from a real zero.
  const struct {
    const char* text;
    long long written;
  } cases[] = {
      {"70000", 70000}, {"-40000", -40000},         {"$FFFF", 65535}, {"$FFFFFFFF", 4294967295},
      {"-$10", -16},    {"2147483647", 2147483647}, {"12", 12},       {"x", 0},
      {"2147483648", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInteger(c.text).written, c.written) << '"' << c.text << '"';
  }
}

// Text that ends too early reports the place just behind it: 1 for "", 4 for three blanks. A
// number too large reports the digit that passes the limit: 999999999 still fits, so "99999999999"
// stops at its tenth digit, not its eleventh. Leading blanks are skipped, but a tab is not.
TEST(ParseIntegerTest, RejectsWithZeroAndTheOffendingPosition) {
  const ParseCase cases[] = {
      {"", 0, 1},     {"   ", 0, 4},  {"+", 0, 2},           {"-", 0, 2},
      {"$", 0, 2},    {"-$", 0, 3},   {"12 ", 0, 3},         {"\t5", 0, 1},
      {"1.5", 0, 2},  {"0x10", 0, 2}, {"2147483648", 0, 10}, {"$100000000", 0, 10},
      {"- 5", 0, 2},  {"$G", 0, 2},   {"abc", 0, 1},         {"99999999999", 0, 10},
      {"  +x", 0, 4},
  };
  for (const ParseCase& c : cases) {
    ParsedInteger parsed = ParseInteger(c.text);
    EXPECT_EQ(parsed.value, 0) << '"' << c.text << '"';
    EXPECT_EQ(parsed.position, c.position) << '"' << c.text << '"';
  }
  // A double-byte digit is no digit.
  EXPECT_EQ(ParseInteger(Sjis("１")).position, 1);
  EXPECT_EQ(ParseInteger(Sjis("１")).value, 0);
}

// Digits of every length up to nine, each digit value at every place, and a byte just
// outside "0".."9" (or a blank, a sign) at every place instead: the value, the written
// number and the rejected position are those of the digits read one by one.
TEST(ParseIntegerTest, EveryLengthAndEveryPlaceOfAStrayByte) {
  for (std::size_t n = 1; n <= 9; ++n) {
    for (std::size_t place = 0; place < n; ++place) {
      std::string digits(n, '0');
      for (std::size_t i = 0; i < n; ++i) digits[i] = static_cast<char>('1' + (i + place) % 9);
      digits[place] = static_cast<char>('0' + place % 10);
      const long long number = std::stoll(digits);
      ParsedInteger parsed = ParseInteger(digits);
      EXPECT_EQ(parsed.written, number) << digits;
      EXPECT_EQ(parsed.value, static_cast<std::int16_t>(number & 0xFFFF)) << digits;
      EXPECT_EQ(parsed.position, 0) << digits;
      for (char stray : {'/', ':', '?', ' ', '-', '\x10', '\x80', '\xB5'}) {
        // A blank in front or a sign first is taken; anywhere else it is rejected there.
        if (place == 0 && (stray == ' ' || stray == '-')) continue;
        std::string text = digits;
        text[place] = stray;
        ParsedInteger rejected = ParseInteger(text);
        EXPECT_EQ(rejected.value, 0) << Show(text);
        EXPECT_EQ(rejected.position, place + 1) << Show(text);
      }
    }
  }
}

}  // namespace
