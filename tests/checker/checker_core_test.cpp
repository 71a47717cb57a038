// The checker core over a span of bytes: each language's findings as data (severity,
// line, columns, the message's arguments), in the order a text report writes them,
// with the reader ahead over the same span and the count the core returns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "aliaschk/alias_check.h"
#include "checker/core.h"
#include "checker/line_source.h"
#include "routechk/route_check.h"
#include "support/sjis.h"

namespace {

// A finding as the test states it: its arguments (the pieces that are no fixed text)
// as readable text, 「」 around quoted source text, "kept:N" behind a kept token.
struct Seen {
  Severity severity;
  long long line;
  long long byte_column;
  long long char_column;
  std::vector<std::string> arguments;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << (seen.severity == Severity::kNote ? "note" : "warning") << " line " << seen.line << " at "
       << seen.byte_column << "/" << seen.char_column << ":";
  for (const std::string& argument : seen.arguments) *out << " " << argument;
}

class RecordingSink final : public ReportSink {
 public:
  void Report(const Finding& finding) override {
    Seen seen{finding.severity, finding.line, finding.byte_column, finding.char_column, {}};
    for (int i = 0; i < finding.piece_count; ++i) {
      const MessagePiece& piece = finding.pieces[i];
      switch (piece.kind) {
        case MessagePiece::Kind::kText:
          break;
        case MessagePiece::Kind::kNumber:
        case MessagePiece::Kind::kHex:
          seen.arguments.push_back(std::to_string(piece.number));
          break;
        case MessagePiece::Kind::kCharacter:
          seen.arguments.push_back("U+" + std::to_string(piece.number));
          break;
        case MessagePiece::Kind::kByte:
          seen.arguments.push_back("byte " + std::to_string(piece.number));
          break;
        case MessagePiece::Kind::kQuoted:
          seen.arguments.push_back("「" + Utf8(piece.text) + "」");
          break;
        case MessagePiece::Kind::kKept:
          seen.arguments.push_back("「" + Utf8(piece.text) +
                                   "」kept:" + std::to_string(piece.number));
          break;
      }
    }
    findings.push_back(seen);
  }
  std::vector<Seen> findings;
};

constinit CodeTable gCodes;

struct Outcome {
  std::vector<Seen> findings;
  long long count;
};

Outcome CheckRoutes(const std::string& source) {
  RecordingSink sink;
  SpanLineSource lines(source);
  RouteCheck check(gCodes);
  CheckOutcome outcome = CheckSource(lines, check, sink, "routepak");
  return {sink.findings, outcome.findings};
}

Outcome CheckAliases(const std::string& source) {
  RecordingSink sink;
  SpanLineSource lines(source);
  AliasCheck check(gCodes);
  CheckOutcome outcome = CheckSource(lines, check, sink, "aliaspak");
  return {sink.findings, outcome.findings};
}

constexpr Severity kWarning = Severity::kWarning;
constexpr Severity kNote = Severity::kNote;

// The reader ahead reads the same span: the note for an entry without values of its
// own stands at the entry's line, in front of what the lines behind it draw.
TEST(CheckerCoreTest, RouteFindingsComeInLineOrderWithTheReaderAhead) {
  Outcome outcome =
      CheckRoutes(Sjis("# A 東京 1\r\n# B 大阪 1\r\n5\r\n0\r\n# A 京都 1\r\n7\r\n0\r\n"));
  const std::vector<Seen> expected = {
      {kNote, 1, 0, 0, {"「A」", "1"}},     // no values: starts where B does
      {kWarning, 5, 3, 3, {"「A」", "1"}},  // seen on line 1; at the code
  };
  EXPECT_EQ(outcome.findings, expected);
  EXPECT_EQ(outcome.count, 1);
}

// Columns count from 1, in bytes and in characters: a double-byte character is one.
TEST(CheckerCoreTest, FindingsOnAPlaceOfTheLineHaveItsColumns) {
  Outcome outcome = CheckRoutes(Sjis("# A 東") + "\x80" + Sjis(" 1\r\n3\r\n0\r\n"));
  ASSERT_EQ(outcome.findings.size(), 1u);
  EXPECT_EQ(outcome.findings[0].byte_column, 7);
  EXPECT_EQ(outcome.findings[0].char_column, 6);
  EXPECT_EQ(outcome.findings[0].arguments, (std::vector<std::string>{"7", "byte 128", "1"}));

  // A finding about a token is at the token: the fifth of a route line, behind a name
  // of two double-byte characters.
  outcome = CheckRoutes(Sjis("# A 東京 1 X\r\n3\r\n0\r\n"));
  ASSERT_EQ(outcome.findings.size(), 1u);
  EXPECT_EQ(outcome.findings[0].byte_column, 12);
  EXPECT_EQ(outcome.findings[0].char_column, 10);

  // The ideographic blank: the whole token around it.
  outcome = CheckRoutes(Sjis("# AB 東京　駅 1\r\n3\r\n0\r\n"));
  ASSERT_EQ(outcome.findings.size(), 1u);
  EXPECT_EQ(outcome.findings[0].byte_column, 6);
  EXPECT_EQ(outcome.findings[0].char_column, 6);
}

// The shared checks of both languages: a token over its field and a code seen before.
TEST(CheckerCoreTest, AliasFindingsShareTheLengthAndSeenBeforeChecks) {
  Outcome outcome = CheckAliases(Sjis("ABCDEFGHIJ 名前 1 2\r\nABCDEFGHI 別 1 2\r\n"));
  const std::vector<Seen> expected = {
      {kWarning, 1, 1, 1, {"「ABCDEFGHIJ」", "10", "「ABCDEFGHIJ」kept:9"}},
      {kWarning, 2, 1, 1, {"「ABCDEFGHI」", "1"}},
  };
  EXPECT_EQ(outcome.findings, expected);
  EXPECT_EQ(outcome.count, 2);
}

// A long line cut inside a character: the finding names the character whole, from the
// kept byte and the first cut one.
TEST(CheckerCoreTest, ALongLineCutInACharacterNamesItWhole) {
  const std::string line = "# A " + std::string(250, 'x') + Sjis("東京");
  Outcome outcome = CheckRoutes(line + "\r\n3\r\n0\r\n");
  ASSERT_EQ(outcome.findings.size(), 2u);  // the cut, then the name over 14 bytes
  const Seen& cut = outcome.findings[0];
  EXPECT_EQ(cut.byte_column, 256);
  EXPECT_EQ(cut.char_column, 256);
  EXPECT_EQ(cut.arguments, (std::vector<std::string>{"258", "3", "「京」", "「東」"}));
}

// A span with nothing to find returns no finding, and a 0x1A with bytes behind it
// draws the finding at the end.
TEST(CheckerCoreTest, TheEndMarkerIsFoundInASpan) {
  EXPECT_EQ(CheckRoutes(Sjis("# A 東京 1\r\n3\r\n0\r\n")).count, 0);
  Outcome outcome = CheckRoutes(Sjis("# A 東京 1\r\n3\r\n0\r\n") + "\x1A" + "junk");
  ASSERT_EQ(outcome.findings.size(), 1u);
  EXPECT_EQ(outcome.findings[0].line, 4);
  EXPECT_EQ(outcome.findings[0].arguments, (std::vector<std::string>{"4"}));
}

// The table of codes seen as it fills: every code is found again with the line it was
// first seen on, across each doubling of the slots it uses, until it holds 32768 codes;
// then a new code finds no room (once said full) and the codes held are still found.
// Emptied, it knows none of them.
TEST(CheckerCoreTest, CodesSeenAreFoundAsTheTableFills) {
  auto table = std::make_unique<CodeTable>();
  ClearCodes(*table);
  auto code = [](int i) {
    std::string text = "K";
    text += std::to_string(i * 7919 % 1000003);
    return text;
  };
  for (int i = 0; i < static_cast<int>(kCodeTableCapacity); ++i) {
    ASSERT_EQ(SeenCode(*table, code(i), i + 1), 0) << code(i);
    // The first code, one from each earlier stretch, the one just taken.
    for (int j : {0, i / 3, i / 2 + 1, i}) {
      if (j > i) continue;
      ASSERT_EQ(SeenCode(*table, code(j), 999999), j + 1) << "code " << j << " after " << i;
    }
  }
  EXPECT_FALSE(table->full);
  EXPECT_EQ(SeenCode(*table, "NEW", 5), 0);
  EXPECT_TRUE(table->full);
  EXPECT_EQ(SeenCode(*table, "NEW", 6), 0);  // still not kept
  EXPECT_EQ(SeenCode(*table, code(12345), 7), 12346);
  ClearCodes(*table);
  EXPECT_FALSE(table->full);
  EXPECT_EQ(SeenCode(*table, code(12345), 8), 0);
  EXPECT_EQ(SeenCode(*table, code(12345), 9), 8);
}

}  // namespace
