// UTF-8 beside Shift-JIS: the judgement of a whole source fed in pieces, the conversion
// of a UTF-8 source to Shift-JIS (faults named by line and character) and of Shift-JIS
// text to UTF-8, with a character split between pieces and a field cut inside one.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/terminal.h"
#include "support/sjis.h"
#include "text/bytes.h"
#include "text/cp932_table.h"

namespace {

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The judgement of `text` fed in pieces that end at the positions in `cuts`.
SourceEncodingKind Judge(const std::string& text, const std::vector<std::size_t>& cuts) {
  Utf8Detector detector;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    FeedUtf8Detector(detector, Bytes(text) + from, cut - from);
    from = cut;
  }
  FeedUtf8Detector(detector, Bytes(text) + from, text.size() - from);
  return JudgeUtf8Detector(detector);
}

// The judgement of `text` fed whole, byte by byte and in two pieces at every split;
// a test failure when they differ.
SourceEncodingKind JudgeEveryWay(const std::string& text) {
  SourceEncodingKind whole = Judge(text, {});
  std::vector<std::size_t> every;
  for (std::size_t i = 1; i < text.size(); ++i) every.push_back(i);
  EXPECT_EQ(Judge(text, every), whole) << "byte by byte: " << Show(text);
  for (std::size_t i = 0; i <= text.size(); ++i) {
    EXPECT_EQ(Judge(text, {i}), whole) << "split at " << i << ": " << Show(text);
  }
  return whole;
}

// A source converted to Shift-JIS in pieces that end at `cuts`, with the state after
// the end. Each piece's output goes to a buffer of exactly size + 1 bytes, guarded.
struct Converted {
  std::string bytes;
  Utf8ToSjis state;
  bool finished = false;
};
Converted ToSjis(const std::string& text, const std::vector<std::size_t>& cuts = {}) {
  Converted result;
  std::size_t from = 0;
  auto piece = [&](std::size_t to) {
    std::size_t size = to - from;
    std::vector<unsigned char> out(size + 1 + 4, 0xEE);
    std::size_t n = ConvertUtf8ToSjis(result.state, Bytes(text) + from, size, out.data());
    EXPECT_LE(n, size + 1);
    for (std::size_t i = size + 1; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "overrun";
    result.bytes.append(reinterpret_cast<const char*>(out.data()), n);
    from = to;
  };
  for (std::size_t cut : cuts) piece(cut);
  piece(text.size());
  result.finished = FinishUtf8ToSjis(result.state);
  return result;
}

// Shift-JIS text converted to UTF-8 in pieces, each given with its boundary flag.
std::string ToUtf8(SjisToUtf8& state, const std::string& piece, bool boundary) {
  std::vector<unsigned char> out(3 * (piece.size() + 1));
  std::size_t n = ConvertSjisToUtf8(state, Bytes(piece), piece.size(), boundary, out.data());
  EXPECT_LE(n, out.size());
  return std::string(reinterpret_cast<const char*>(out.data()), n);
}

std::string Hex(char32_t point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(point));
  return text;
}

const std::string kBom = "\xEF\xBB\xBF";

TEST(Utf8Detection, JudgesTheWholeSource) {
  using K = SourceEncodingKind;
  struct Case {
    std::string text;
    K kind;
    const char* why;
  };
  const Case cases[] = {
      {"", K::kShiftJis, "empty"},
      {"; ASCII only\r\n# A1 X 1\r\n", K::kShiftJis, "ASCII only"},
      {"# A1 東京 1\r\n", K::kUtf8, "three-byte sequences"},
      {Sjis("# A1 東京 1\r\n"), K::kShiftJis, "Shift-JIS"},
      {"\xC4\xB3", K::kShiftJis, "ﾄｳ in Shift-JIS, a two-byte sequence alone"},
      {"\xC2\xA7\r\n\xC4\xB3", K::kShiftJis, "ﾂｧ and ﾄｳ: two-byte sequences never decide"},
      {"§ 東", K::kUtf8, "a two-byte and a three-byte sequence"},
      {"𠮷", K::kUtf8, "a four-byte sequence"},
      {kBom, K::kUtf8WithBom, "the BOM alone"},
      {kBom + "; X\r\n", K::kUtf8WithBom, "the BOM and ASCII"},
      {kBom + Sjis("東京"), K::kUtf8WithBom, "the BOM decides even before invalid bytes"},
      {"A" + kBom, K::kUtf8, "EF BB BF later is U+FEFF, no BOM"},
      {"\xEF\xBB", K::kShiftJis, "a BOM cut by the end"},
      {"東京\xE4\xBA", K::kShiftJis, "a sequence cut by the end"},
      {"東京\xE4", K::kShiftJis, "a lead byte at the end"},
      {"東\x80", K::kShiftJis, "a lone continuation byte"},
      {"東\xE4\xBA"
       "A",
       K::kShiftJis, "a sequence broken by ASCII"},
      {"東\xC0\xAF", K::kShiftJis, "overlong two bytes (C0)"},
      {"東\xC1\xBF", K::kShiftJis, "overlong two bytes (C1)"},
      {"東\xE0\x9F\xBF", K::kShiftJis, "overlong three bytes"},
      {"\xE0\xA0\x80", K::kUtf8, "U+0800, the smallest three-byte form"},
      {"\xF0\x8F\xBF\xBF", K::kShiftJis, "overlong four bytes"},
      {"\xED\x9F\xBF", K::kUtf8, "U+D7FF, below the surrogates"},
      {"\xED\xA0\x80", K::kShiftJis, "a surrogate (U+D800)"},
      {"\xED\xBF\xBF", K::kShiftJis, "a surrogate (U+DFFF)"},
      {"\xEF\xBF\xBF", K::kUtf8, "U+FFFF"},
      {"\xF4\x8F\xBF\xBF", K::kUtf8, "U+10FFFF"},
      {"\xF4\x90\x80\x80", K::kShiftJis, "above U+10FFFF"},
      {"\xF5\x80\x80\x80", K::kShiftJis, "F5 begins nothing"},
      {"東\xFF", K::kShiftJis, "FF"},
      {"東京\r\n" + Sjis("品川") + "\r\n", K::kShiftJis, "valid at first, invalid later"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeEveryWay(c.text), c.kind) << c.why << ": " << Show(c.text);
  }
}

// Station names whose UTF-8 bytes happen to be valid Shift-JIS too: a check of the
// Shift-JIS bytes alone cannot tell, the detector must.
const char* const kStations[] = {
    "東京",   "品川", "新宿", "渋谷",   "池袋",   "上野",   "秋葉原", "有楽町", "新橋",
    "浜松町", "田町", "大崎", "五反田", "目黒",   "恵比寿", "原宿",   "代々木", "高田馬場",
    "目白",   "大塚", "巣鴨", "駒込",   "田端",   "日暮里", "鶯谷",   "御徒町", "神田",
    "横浜",   "川崎", "大宮", "浦和",   "赤羽",   "立川",   "八王子", "吉祥寺", "中野",
    "荻窪",   "三鷹", "千葉", "船橋",   "錦糸町", "両国",   "浅草",   "押上",   "北千住",
    "松戸",   "柏",   "取手", "大船",
};

// True when every byte of `text` belongs to a Shift-JIS character.
bool ValidShiftJis(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t used = 0;
    if (DecodeCp932(Bytes(text) + i, static_cast<std::uint32_t>(text.size() - i), &used) ==
        0xFFFD) {
      return false;
    }
    i += used;
  }
  return true;
}

TEST(Utf8Detection, StationNamesValidInBothEncodingsAreUtf8) {
  int both = 0;
  for (const char* name : kStations) {
    std::string utf8 = std::string("# A1 ") + name + " 1\r\n";
    std::string sjis = Sjis(utf8);
    EXPECT_EQ(Judge(sjis, {}), SourceEncodingKind::kShiftJis) << name;
    EXPECT_EQ(Judge(utf8, {}), SourceEncodingKind::kUtf8) << name;
    EXPECT_EQ(ToSjis(utf8).bytes, sjis) << name;
    if (ValidShiftJis(utf8)) ++both;
  }
  // The list is only a test of the point when some names are valid both ways.
  EXPECT_GT(both, 0);
  EXPECT_TRUE(ValidShiftJis("東京")) << "E6 9D B1 E4 BA AC reads as Shift-JIS";
}

TEST(Utf8ToSjis, ConvertsJapaneseTextWithItsLinesAsTheyWere) {
  const std::string texts[] = {
      "; 山手線　外回り\r\n# JY1 山手線外回り 1\r\n1 $1F\r\n0\r\n",
      "東京 トウキョウ 1 $2A\n\n品川 ｼﾅｶﾞﾜ 2 3\n",  // LF only, half-width katakana
      "①～＼―\r",                                   // CR only; NEC row 13, signs
      "A\x1A"
      "東京",  // 0x1A passes like any ASCII byte
  };
  for (const std::string& text : texts) {
    std::string expected = Sjis(text);
    Converted whole = ToSjis(text);
    EXPECT_TRUE(whole.finished) << Show(text);
    EXPECT_EQ(whole.bytes, expected) << Show(text);
    EXPECT_EQ(ToSjis(kBom + text).bytes, expected) << "with a BOM: " << Show(text);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      EXPECT_EQ(ToSjis(text, {i}).bytes, expected) << "split at " << i << ": " << Show(text);
    }
    for (std::size_t i = 0; i + 2 <= text.size(); ++i) {
      EXPECT_EQ(ToSjis(text, {i, i + 1, i + 2}).bytes, expected)
          << "three splits from " << i << ": " << Show(text);
    }
  }
}

TEST(Utf8ToSjis, ChoosesTheWindowsCodeOfSeveral) {
  // Where code page 932 gives one character several codes, the one Windows writes:
  // the lowest outside the NEC-selected rows ED and EE.
  struct Case {
    const char* text;
    std::string code;
  };
  const Case cases[] = {
      {"≒", "\x81\xE0"},   // not NEC row 13 (87 90)
      {"∵", "\x81\xE6"},   // not 87 9A or FA 5B
      {"￢", "\x81\xCA"},  // not EE F9 or FA 54
      {"ⅰ", "\xFA\x40"},   // IBM, not NEC-selected EE EF
      {"纊", "\xFA\x5C"},  // IBM, not NEC-selected ED 40
      {"髙", "\xFB\xFC"},  // IBM, not NEC-selected EE E0
      {"﨑", "\xFA\xB1"},  // IBM, not NEC-selected ED 95
      {"Ⅰ", "\x87\x54"},   // NEC row 13, not IBM FA 4A
      {"①", "\x87\x40"},   // one code only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToSjis(c.text).bytes, c.code) << c.text;
  }
}

// The nine characters without a form of their own that are one character to the user
// with a code's: each is read as that code, in pieces cut anywhere; where the look-alikes
// are noted, each one stops the piece as kLookAlike with its line, and the conversion
// goes on behind it once that is cleared.
TEST(Utf8ToSjis, ReadsTheLookAlikesAsTheirCodes) {
  const struct {
    const char* text;
    char32_t point;
    std::string code;
  } cases[] = {
      {"〜", 0x301C, "\x81\x60"}, {"‖", 0x2016, "\x81\x61"}, {"−", 0x2212, "\x81\x7C"},
      {"¢", 0x00A2, "\x81\x91"},  {"£", 0x00A3, "\x81\x92"}, {"¬", 0x00AC, "\x81\xCA"},
      {"—", 0x2014, "\x81\x5C"},  {"¥", 0x00A5, "\x5C"},     {"‾", 0x203E, "\x7E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LookAlikeCode(c.point), c.code.size() == 2
                                          ? (static_cast<unsigned char>(c.code[0]) << 8 |
                                             static_cast<unsigned char>(c.code[1]))
                                          : static_cast<unsigned char>(c.code[0]));
    const std::string text = std::string("東\r\n") + c.text + "x";
    for (std::size_t split = 0; split <= text.size(); ++split) {
      Converted result = ToSjis(text, {split});
      EXPECT_TRUE(result.finished);
      EXPECT_EQ(Show(result.bytes), Show(Sjis("東\r\n") + c.code + "x"));
    }
    // Noted: the piece ends behind the code, and the rest converts afterwards.
    Utf8ToSjis state;
    state.note_look_alikes = true;
    unsigned char out[32];
    std::size_t n = ConvertUtf8ToSjis(state, Bytes(text), text.size(), out);
    EXPECT_EQ(state.fault, Utf8Fault::kLookAlike);
    EXPECT_EQ(state.fault_line, 2);
    EXPECT_EQ(Hex(state.fault_point), Hex(c.point));
    EXPECT_EQ(Show(std::string(reinterpret_cast<const char*>(out), n)),
              Show(Sjis("東\r\n") + c.code));
  }
  EXPECT_EQ(LookAlikeCode(0xFF5E), 0);  // ～ has a form of its own (0x8160)
  EXPECT_EQ(LookAlikeCode(0x2603), 0);
}

TEST(Utf8ToSjis, NamesTheFaultWithItsLine) {
  struct Case {
    std::string text;
    Utf8Fault fault;
    std::int64_t line;
    char32_t point;
    unsigned char byte;
    std::string before;  // the Shift-JIS bytes written before the fault
  };
  const Case cases[] = {
      {"東京\r\n# A1 𠮷野家 1\r\n", Utf8Fault::kNoShiftJis, 2, 0x20BB7, 0xF0,
       Sjis("東京\r\n# A1 ")},
      {"a\nb\n\nc 😀", Utf8Fault::kNoShiftJis, 4, 0x1F600, 0xF0, "a\nb\n\nc "},
      {"a\r\rb\r\n\r\n☃", Utf8Fault::kNoShiftJis, 5, 0x2603, 0xE2, "a\r\rb\r\n\r\n"},
      {"a\r\n〜é", Utf8Fault::kNoShiftJis, 2, 0x00E9, 0xC3, "a\r\n\x81\x60"},  // 〜 reads
      {"A" + kBom, Utf8Fault::kNoShiftJis, 1, 0xFEFF, 0xEF, "A"},  // no BOM after the start
      {kBom + kBom, Utf8Fault::kNoShiftJis, 1, 0xFEFF, 0xEF, ""},
      {kBom + "x\n" + Sjis("東"), Utf8Fault::kMalformed, 2, 0, 0x93, "x\n"},
      {kBom + "東\xE4"
              "A",
       Utf8Fault::kMalformed, 1, 0, 'A', Sjis("東")},
      {kBom + "\xED\xA0\x80", Utf8Fault::kMalformed, 1, 0, 0xA0, ""},
      {kBom + "東\n\xE4\xBA", Utf8Fault::kCutAtEnd, 2, 0, 0xE4, Sjis("東\n")},
  };
  for (const Case& c : cases) {
    for (std::size_t split = 0; split <= c.text.size(); ++split) {
      Converted result = ToSjis(c.text, {split});
      EXPECT_FALSE(result.finished) << Show(c.text);
      EXPECT_EQ(result.state.fault, c.fault) << Show(c.text);
      EXPECT_EQ(result.state.fault_line, c.line) << Show(c.text);
      EXPECT_EQ(Hex(result.state.fault_point), Hex(c.point)) << Show(c.text);
      EXPECT_EQ(result.state.fault_byte, c.byte) << Show(c.text);
      EXPECT_EQ(result.bytes, c.before) << Show(c.text) << " split at " << split;
    }
  }
}

TEST(Utf8ToSjis, ConvertsNothingAfterAFault) {
  Utf8ToSjis state;
  std::string text = "😀\r\nABC";
  unsigned char out[16];
  EXPECT_EQ(ConvertUtf8ToSjis(state, Bytes(text), text.size(), out), 0u);
  EXPECT_EQ(ConvertUtf8ToSjis(state, Bytes(text) + 4, 5, out), 0u);
  EXPECT_FALSE(FinishUtf8ToSjis(state));
  EXPECT_EQ(state.fault_line, 1);
}

TEST(SourcePass, GivesTheFaultOnlyForASourceReadAsUtf8) {
  using K = SourceEncodingKind;
  struct Case {
    std::string text;
    K kind;
    Utf8Fault fault;
    std::int64_t line;
    char32_t point;
  };
  std::string long_text;  // longer than the pass's slices, the fault far behind
  for (int i = 0; i < 300; ++i) long_text += "# A1 東京 1\r\n";
  const Case cases[] = {
      {Sjis("# A1 東京 1\r\n"), K::kShiftJis, Utf8Fault::kNone, 0, 0},
      {"# A1 東京 1\r\n", K::kUtf8, Utf8Fault::kNone, 0, 0},
      {"東京\n𠮷\n", K::kUtf8, Utf8Fault::kNoShiftJis, 2, 0x20BB7},
      {long_text + "😀", K::kUtf8, Utf8Fault::kNoShiftJis, 301, 0x1F600},
      // Invalid UTF-8: Shift-JIS, whatever a conversion would have said.
      {"😀" + Sjis("東"), K::kShiftJis, Utf8Fault::kNone, 0, 0},
      {kBom + "\n" + Sjis("東"), K::kUtf8WithBom, Utf8Fault::kMalformed, 2, 0},
      {kBom + "\xE6\x9D", K::kUtf8WithBom, Utf8Fault::kCutAtEnd, 1, 0},
  };
  for (const Case& c : cases) {
    for (std::size_t split : {std::size_t{0}, c.text.size() / 2, c.text.size() - 1}) {
      SourcePass pass;
      FeedSourcePass(pass, Bytes(c.text), split);
      FeedSourcePass(pass, Bytes(c.text) + split, c.text.size() - split);
      SourceVerdict verdict = FinishSourcePass(pass);
      EXPECT_EQ(verdict.kind, c.kind) << Show(c.text.substr(0, 40));
      EXPECT_EQ(verdict.fault, c.fault) << Show(c.text.substr(0, 40));
      EXPECT_EQ(verdict.line, c.line) << Show(c.text.substr(0, 40));
      EXPECT_EQ(Hex(verdict.point), Hex(c.point)) << Show(c.text.substr(0, 40));
    }
  }
}

TEST(SjisToUtf8, HoldsALeadByteUntilItsPartnerComes) {
  std::string text = Sjis("羽田空港第1ターミナル、ｼﾅｶﾞﾜ①\r\n") + "\x80\xA0\xFD";
  std::string expected = "羽田空港第1ターミナル、ｼﾅｶﾞﾜ①\r\n\uFFFD\uFFFD\uFFFD";
  SjisToUtf8 whole;
  EXPECT_EQ(ToUtf8(whole, text, true), expected);
  for (std::size_t i = 0; i <= text.size(); ++i) {
    SjisToUtf8 state;
    std::string out = ToUtf8(state, text.substr(0, i), false);
    out += ToUtf8(state, text.substr(i), true);
    EXPECT_EQ(out, expected) << "split at " << i;
    EXPECT_FALSE(state.holding);
  }
}

TEST(SjisToUtf8, ALoneLeadByteAtABoundaryTakesNothingBehindIt) {
  // A 14-byte field cut inside 「第」, then 「を」: the lone byte is U+FFFD and 「を」 stays.
  std::string field = Sjis("羽田空港第1・").substr(0, 13) + Sjis("第").substr(0, 1);
  ASSERT_EQ(field.size(), 14u);
  std::string rest = Sjis("を発着駅エイリアスとして登録");
  SjisToUtf8 state;
  std::string out = ToUtf8(state, field, true);
  out += ToUtf8(state, rest, true);
  EXPECT_EQ(out, "羽田空港第1・\uFFFDを発着駅エイリアスとして登録");

  struct Case {
    std::string first;
    bool boundary;
    std::string second;
    std::string expected;
  };
  const Case cases[] = {
      {"\x93", false, "\x8C", "東"},          // a character split between pieces
      {"\x93", true, "\x8C", "\uFFFD"},       // cut at a boundary; 8C is the next lead byte
      {"\x93", false, "\x09", "\uFFFD\t"},    // no partner: the tab stays
      {"\x93", false, "A", "鄭"},             // 41 is a second byte: 93 41 is a character
      {"\x93", false, "\x7F", "\uFFFD\x7F"},  // 7F is never a second byte
      {"\x93", false, "", ""},                // still held
  };
  for (const Case& c : cases) {
    SjisToUtf8 s;
    std::string got = ToUtf8(s, c.first, c.boundary);
    got += ToUtf8(s, c.second, false);
    EXPECT_EQ(got, c.expected) << Show(c.first) << " | " << Show(c.second);
  }
  SjisToUtf8 held;
  EXPECT_EQ(ToUtf8(held, "\x93", false), "");
  EXPECT_EQ(ToUtf8(held, "", true), "\uFFFD") << "the end of the output flushes it";
}

TEST(RoundTrip, EveryShiftJisCharacterComesBackOrAsTheEncodersCode) {
  std::vector<std::string> characters;
  for (int byte = 0; byte < 0x80; ++byte) characters.push_back(std::string(1, char(byte)));
  for (int byte = 0xA1; byte <= 0xDF; ++byte) characters.push_back(std::string(1, char(byte)));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsShiftJisLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      std::string pair{char(lead), char(trail)};
      std::uint32_t used = 0;
      if (DecodeCp932(Bytes(pair), 2, &used) != 0xFFFD) characters.push_back(pair);
    }
  }
  int back = 0;
  int other = 0;
  for (const std::string& sjis : characters) {
    SjisToUtf8 state;
    std::string utf8 = ToUtf8(state, sjis, true);
    Converted again = ToSjis(utf8);
    ASSERT_TRUE(again.finished) << Show(sjis) << " as " << utf8;
    if (again.bytes == sjis) {
      ++back;
      EXPECT_EQ(SurvivesUtf8(sjis), sjis.size()) << Show(sjis);
      continue;
    }
    // A second code of one character: it comes back as the encoder's code, which reads
    // as the same character and itself comes back.
    ++other;
    EXPECT_EQ(SurvivesUtf8(sjis), 0u) << Show(sjis);
    SjisToUtf8 state2;
    EXPECT_EQ(ToUtf8(state2, again.bytes, true), utf8) << Show(sjis);
    EXPECT_EQ(SurvivesUtf8(again.bytes), again.bytes.size()) << Show(again.bytes);
  }
  EXPECT_EQ(back + other, static_cast<int>(characters.size()));
  EXPECT_GT(other, 0) << "code page 932 has NEC and IBM duplicates";
  for (const char* lone : {"\x80", "\xA0", "\xFD", "\xFF", "\x93", "\x81\x7F", "\x85\x40"}) {
    EXPECT_EQ(SurvivesUtf8(lone), 0u) << Show(lone);
  }
}

}  // namespace
