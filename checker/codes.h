// The registry of finding codes: every kind of finding the checkers report has one
// stable code ("S001", "R012", "A007"), its severity, a short English name and a
// one-line English summary (a SARIF report's rule, the heading of the code's page). A code is published once it is here: it keeps its
// number and its meaning for good, and a kind of finding that goes away leaves its
// number unused. docs/findings.md and docs/findings.ja.md explain each code, and a test
// holds the registry and the two pages to the same list.
//
// Families: S the findings any source text draws (both checkers), R routechk's, A
// aliaschk's.
//
// To add a code: append an enumerator to FindingCode (at the end, never in between,
// so that no value moves), append its row to kFindingCodeTable in checker/codes.cpp
// with the next free number of its family, report it with
// FindingWriter::BeginFinding(FindingCode::kYourCode, line), and write its page in both
// docs/findings.md and docs/findings.ja.md and its row in the code tables of the
// checker's manual pages (man/<tool>.1, man/ja/<tool>.1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/short_string.h"

enum class Severity : std::uint8_t { kWarning, kNote, kError };

enum class FindingCode : std::uint16_t {
  kUnassigned = 0,  // a finding of no checker (routelst's errors): no code is shown
  // S: any source text.
  kNotShiftJis,         // S001
  kLongLine,            // S002
  kIdeographicBlank,    // S003
  kAfterEndMarker,      // S004
  kNoShiftJisChar,      // S005
  kNotUtf8,             // S006
  kUtf8CutAtEnd,        // S007
  kReadAsUtf8,          // S008 (note)
  kCodesNotChecked,     // S009 (note)
  // R: routechk.
  kOnlyBlanks,          // R001
  kUnrecognisedLine,    // R002
  kGluedHeader,         // R003
  kIncompleteHeader,    // R004
  kRouteCodeTooLong,    // R005
  kRouteNameTooLong,    // R006
  kKindNotDigit,        // R007
  kAfterKind,           // R008
  kStartIndexTooLarge,  // R009
  kDuplicateRoute,      // R010
  kRouteWithoutValues,  // R011 (note)
  kAfterZero,           // R012
  kValueNotNumber,      // R013
  kFirstValueWraps,     // R014
  kFirstValueZero,      // R015
  kSecondNotNumber,     // R016
  kSecondValueWraps,    // R017
  kSecondValueZero,     // R018
  kSecondNegative,      // R019
  kThirdValue,          // R020
  // A: aliaschk.
  kSingleToken,         // A001
  kReadingsFromHere,    // A002 (note)
  kLaterBreak,          // A003
  kCommentLine,         // A004
  kAliasCodeTooLong,    // A005
  kAliasNameTooLong,    // A006
  kKindOutOfRange,      // A007
  kNumberOutOfRange,    // A008
  kAfterNumber,         // A009
  kDuplicateAlias,      // A010
  kTooManyStations,     // A011
  // Added later, each at the end.
  kLookAlikeRead,       // S010 (note)
  kUtf8Line,            // S011
  kOtherEncodingLine,   // S012 (note)
  kValuesBeforeRoute,   // R021
  kRouteNotClosed,      // R022
  kRouteSwapped,        // R023 (note)
  kNoKindOrNumber,      // A012
  kAliasSwapped,        // A013 (note)
  kListingLineShape,    // R024
  kListingField,        // R025
  kListingStart,        // R026
  kListingDataBefore,   // R027
  kListingNotClosed,    // R028
  kDataValue,           // R029
  kTableLength,         // A014
  kTableHeader,         // A015
  kTableCount,          // A016
  kTableField,          // A017
  kTableFill,           // A018
  kTableDuplicate,      // A019
  kFirstBlockBroken,    // S013 (note)
};

struct FindingCodeInfo {
  FindingCode code;
  char family;           // 'S', 'R' or 'A'
  std::uint16_t number;  // the digits behind the letter, from 1
  Severity severity;
  std::string_view name;     // a short English name ("route-code-over-9-bytes")
  std::string_view summary;  // one English line, the heading of its page in the docs
};

// The registry, in the order of FindingCode, without kUnassigned.
extern const FindingCodeInfo kFindingCodeTable[];
extern const std::size_t kFindingCodeCount;

// The row of `code`, or nullptr for kUnassigned (and a value no row has).
const FindingCodeInfo* FindFindingCode(FindingCode code);
// The code as shown ("R012"); empty for kUnassigned.
ShortString<8> FindingCodeName(FindingCode code);
// The code named by `name` ("R012", "r012" too), or kUnassigned for no registered code.
FindingCode ParseFindingCode(std::string_view name);
// True when a tool whose own family is `family` ('R', 'A') can report `code`.
bool ToolReportsCode(char family, FindingCode code);

// A set of codes, of fixed size (room for every value of FindingCode below kRoom).
class FindingCodeSet {
 public:
  static constexpr std::size_t kRoom = 256;
  void Add(FindingCode code) {
    auto i = static_cast<std::size_t>(code);
    if (i < kRoom) bits_[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  bool Has(FindingCode code) const {
    auto i = static_cast<std::size_t>(code);
    return i < kRoom && (bits_[i / 64] >> (i % 64) & 1) != 0;
  }

 private:
  std::uint64_t bits_[kRoom / 64] = {};
};
