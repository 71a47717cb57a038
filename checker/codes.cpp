/*
 * Holds the table of finding codes and turns a code into its row, its printed name and back.
 * FindFindingCode goes straight to a row by the code's numeric value, and FindingCodeName and
 * ToolReportsCode build on it, so the row order must match the enum. ParseFindingCode goes the
 * other way and searches by family and number, which follow no such order. The table is constant
 * and the functions keep no state, so they can be called in any order.
 */
#include "checker/codes.h"

namespace {

// The two severities the rows use: a warning or a note.
constexpr Severity kW = Severity::kWarning;
constexpr Severity kN = Severity::kNote;

}  // namespace

// One row per code: the code, its family and number, its severity, its name and its
// summary (a page's heading in docs/findings.md), in the order of FindingCode; a new code goes at the end of the
// table (see checker/codes.h).
const FindingCodeInfo kFindingCodeTable[] = {
    {FindingCode::kNotShiftJis, 'S', 1, kW, "byte-not-shift-jis", "A byte that starts no Shift-JIS character"},
    {FindingCode::kLongLine, 'S', 2, kW, "line-over-255-bytes", "A line longer than 255 bytes"},
    {FindingCode::kIdeographicBlank, 'S', 3, kW, "ideographic-space-in-token", "An ideographic space inside a token"},
    {FindingCode::kAfterEndMarker, 'S', 4, kW, "bytes-after-end-marker", "Bytes behind a 0x1A end-of-text byte"},
    {FindingCode::kNoShiftJisChar, 'S', 5, kW, "character-without-shift-jis", "A character with no Shift-JIS form"},
    {FindingCode::kNotUtf8, 'S', 6, kW, "byte-not-utf-8", "A byte that breaks UTF-8"},
    {FindingCode::kUtf8CutAtEnd, 'S', 7, kW, "utf-8-cut-at-end", "A UTF-8 character cut at the end of the file"},
    {FindingCode::kReadAsUtf8, 'S', 8, kN, "read-as-utf-8", "The source is read as UTF-8"},
    {FindingCode::kCodesNotChecked, 'S', 9, kN, "duplicates-no-longer-checked", "Repeated codes no longer checked"},
    {FindingCode::kOnlyBlanks, 'R', 1, kW, "blank-only-line", "A line of only blanks and tabs"},
    {FindingCode::kUnrecognisedLine, 'R', 2, kW, "line-not-recognised", "A line of no kind the compiler knows"},
    {FindingCode::kGluedHeader, 'R', 3, kW, "mark-glued-to-code", "No blank behind the route mark"},
    {FindingCode::kIncompleteHeader, 'R', 4, kW, "header-without-code-or-name", "A route line without code or name"},
    {FindingCode::kRouteCodeTooLong, 'R', 5, kW, "route-code-over-9-bytes", "A route code over 9 bytes"},
    {FindingCode::kRouteNameTooLong, 'R', 6, kW, "route-name-over-14-bytes", "A route name over 14 bytes"},
    {FindingCode::kKindNotDigit, 'R', 7, kW, "kind-not-one-digit", "A route kind that is not one digit"},
    {FindingCode::kAfterKind, 'R', 8, kW, "text-after-kind", "Text behind the route kind"},
    {FindingCode::kStartIndexTooLarge, 'R', 9, kW, "start-index-too-large", "A start index past 32767"},
    {FindingCode::kDuplicateRoute, 'R', 10, kW, "duplicate-route-code", "A route code used twice"},
    {FindingCode::kRouteWithoutValues, 'R', 11, kN, "route-without-values", "A route without values"},
    {FindingCode::kAfterZero, 'R', 12, kW, "text-after-closing-zero", "Text behind a closing 0"},
    {FindingCode::kValueNotNumber, 'R', 13, kW, "value-not-a-number", "A first value that is no number"},
    {FindingCode::kFirstValueWraps, 'R', 14, kW, "value-wraps", "A first value that does not fit 16 bits"},
    {FindingCode::kFirstValueZero, 'R', 15, kW, "line-starts-with-zero-value", "A first value of 0 with more behind it"},
    {FindingCode::kSecondNotNumber, 'R', 16, kW, "second-value-not-a-number", "A second value that is no number"},
    {FindingCode::kSecondValueWraps, 'R', 17, kW, "second-value-wraps", "A second value that does not fit 16 bits"},
    {FindingCode::kSecondValueZero, 'R', 18, kW, "second-value-zero", "A second value of 0"},
    {FindingCode::kSecondNegative, 'R', 19, kW, "second-value-negative", "A negative second value"},
    {FindingCode::kThirdValue, 'R', 20, kW, "third-value-ignored", "More than two values on a line"},
    {FindingCode::kSingleToken, 'A', 1, kW, "line-with-one-token", "A line of one token is a section break"},
    {FindingCode::kReadingsFromHere, 'A', 2, kN, "reading-entries-start", "The reading entries start here"},
    {FindingCode::kLaterBreak, 'A', 3, kW, "second-empty-line", "A second section break"},
    {FindingCode::kCommentLine, 'A', 4, kW, "semicolon-line-is-data", "A line that starts with a semicolon is data"},
    {FindingCode::kAliasCodeTooLong, 'A', 5, kW, "alias-code-over-9-bytes", "An alias code over 9 bytes"},
    {FindingCode::kAliasNameTooLong, 'A', 6, kW, "alias-name-over-14-bytes", "An alias name over 14 bytes"},
    {FindingCode::kKindOutOfRange, 'A', 7, kW, "kind-not-0-to-255", "A kind that is not a number from 0 to 255"},
    {FindingCode::kNumberOutOfRange, 'A', 8, kW, "number-not-16-bit", "A number that is not a 16-bit number"},
    {FindingCode::kAfterNumber, 'A', 9, kW, "text-after-number", "Text behind the number"},
    {FindingCode::kDuplicateAlias, 'A', 10, kW, "duplicate-alias-code", "A code used twice in one part"},
    {FindingCode::kTooManyStations, 'A', 11, kW, "too-many-station-aliases", "More than 32767 station aliases"},
    {FindingCode::kLookAlikeRead, 'S', 10, kN, "look-alike-read-as-its-code", "A character read as the Shift-JIS code it looks like"},
    {FindingCode::kUtf8Line, 'S', 11, kW, "utf8-line-in-shift-jis-source", "A UTF-8 line in a source read as Shift-JIS"},
    {FindingCode::kOtherEncodingLine, 'S', 12, kN, "line-in-other-encoding", "A line in another encoding than the rest"},
    {FindingCode::kValuesBeforeRoute, 'R', 21, kW, "values-before-first-route", "Route data before the first route"},
    {FindingCode::kRouteNotClosed, 'R', 22, kW, "route-not-closed-by-0", "A route whose values are not closed by 0"},
    {FindingCode::kRouteSwapped, 'R', 23, kN, "route-code-and-name-swapped", "Route code and name look swapped"},
    {FindingCode::kNoKindOrNumber, 'A', 12, kW, "no-kind-or-number", "An alias line without kind or number"},
    {FindingCode::kAliasSwapped, 'A', 13, kN, "alias-code-and-name-swapped", "Alias code and name look swapped"},
    {FindingCode::kListingLineShape, 'R', 24, kW, "listing-line-not-37-bytes-and-crlf", "A listing line not 37 bytes and CR LF"},
    {FindingCode::kListingField, 'R', 25, kW, "listing-field-not-as-routepak-writes", "A listing field routepak does not write"},
    {FindingCode::kListingStart, 'R', 26, kW, "start-index-down-or-past-data", "A start index that goes down or past the data"},
    {FindingCode::kListingDataBefore, 'R', 27, kW, "data-before-first-start-index", "Route data before the first start index"},
    {FindingCode::kListingNotClosed, 'R', 28, kW, "route-data-not-closed-by-0", "Route data not closed by 0"},
    {FindingCode::kDataValue, 'R', 29, kW, "data-value-not-as-routepak-writes", "A data value routepak does not write"},
    {FindingCode::kTableLength, 'A', 14, kW, "table-length-not-multiple-of-28", "A table length not a multiple of 28"},
    {FindingCode::kTableHeader, 'A', 15, kW, "header-record-not-as-aliaspak-writes", "A header record aliaspak does not write"},
    {FindingCode::kTableCount, 'A', 16, kW, "header-count-not-within-records", "A header count past the records"},
    {FindingCode::kTableField, 'A', 17, kW, "record-field-not-as-aliaspak-writes", "A record field aliaspak does not write"},
    {FindingCode::kTableFill, 'A', 18, kW, "record-fill-not-blanks", "Record fill bytes that are not blanks"},
    {FindingCode::kTableDuplicate, 'A', 19, kW, "duplicate-code-in-table-section", "A code used twice in one part of a table"},
    {FindingCode::kFirstBlockBroken, 'S', 13, kN, "line-breaks-first-block-judgement", "A pipe's line that breaks its first block's encoding"},
};
// Taken from the array itself, so an added row is counted without a second edit. It is also the
// highest code value FindFindingCode accepts.
const std::size_t kFindingCodeCount = sizeof kFindingCodeTable / sizeof kFindingCodeTable[0];

// Returns a pointer into the constant table, which the caller doesn't own, or null for a value
// without a row. Callers have to test for null before they read a field.
const FindingCodeInfo* FindFindingCode(FindingCode code) {
  auto i = static_cast<std::size_t>(code);
  // Codes count from 1 and rows from 0: value 1 is row 0, and a value equal to the row count is
  // the last row, so only larger ones are refused. Zero has to be caught here, or i - 1 would wrap
  // round to a huge index. A row put in the middle of the table alone would shift the rows behind
  // it, and their codes would get the wrong name and severity.
  if (i == 0 || i > kFindingCodeCount) return nullptr;
  return &kFindingCodeTable[i - 1];
}

// Gives the family letter and three digits, such as R014 for family R and number 14. A code
// without a row gives an empty name, not an error. ParseFindingCode expects exactly this form of
// four characters, so a change to the width has to be made in both.
ShortString<8> FindingCodeName(FindingCode code) {
  ShortString<8> name;
  const FindingCodeInfo* info = FindFindingCode(code);
  if (info == nullptr) return name;
  name.Append(static_cast<unsigned char>(info->family));
  unsigned n = info->number;
  // Leading zeros are kept: 7 becomes 007. Only the last three digits are written, so a number of
  // 1000 or more would come out like another code; numbers within a family have to stay below
  // that.
  char digits[3] = {static_cast<char>('0' + n / 100 % 10), static_cast<char>('0' + n / 10 % 10),
                    static_cast<char>('0' + n % 10)};
  name.Append(std::string_view(digits, 3));
  return name;
}

// Reads a name as FindingCodeName writes it, with the family letter in either case: r014 and R014
// give the same code. Whatever does not fit gives kUnassigned: R14 is too short, R0x4 has a
// character that is no digit, and R000 is well formed but has no row.
FindingCode ParseFindingCode(std::string_view name) {
  if (name.size() != 4) return FindingCode::kUnassigned;
  // Only a to z are changed, by plain arithmetic. Another byte stays as it is and then matches no
  // row's family.
  char family = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
  unsigned number = 0;
  for (std::size_t i = 1; i < 4; ++i) {
    if (name[i] < '0' || name[i] > '9') return FindingCode::kUnassigned;
    // Builds the number from the left: for 014 it goes 0, 1, 14. Three digits give 999 at most, so
    // it cannot overflow.
    number = number * 10 + static_cast<unsigned>(name[i] - '0');
  }
  // A search is needed because a number says nothing about the row's place: new codes go at the
  // end, so A012 stands behind R023 and S013 is last. Family and number together must be unique,
  // since the first match wins.
  for (std::size_t i = 0; i < kFindingCodeCount; ++i) {
    const FindingCodeInfo& info = kFindingCodeTable[i];
    if (info.family == family && info.number == number) return info.code;
  }
  return FindingCode::kUnassigned;
}

// Tells whether a tool of the given family can report the code. Family S is shared by the tools,
// the others belong to one family: for A, both S001 and A010 give true and R001 gives false. The
// letter is compared as it stands, so a lower-case a would match only the S codes. A code without
// a row gives false.
bool ToolReportsCode(char family, FindingCode code) {
  const FindingCodeInfo* info = FindFindingCode(code);
  return info != nullptr && (info->family == 'S' || info->family == family);
}
