#include "routelst/routelst.h"

#include <cstdint>
#include <string_view>

#include "common/io.h"
#include "common/numbers.h"
#include "common/routines.h"
#include "common/texts.h"
#include "frame/prologue.h"

namespace {

// Where each check stands, for the run-time error report ("0005:SSSS").
constexpr std::uint16_t kUnit = 5;
enum Site : std::uint16_t {
  kSiteBannerTitle = 1,
  kSiteBannerVersion = 2,  // checked by WriteBanner, behind the title
  kSiteNoArgument = 3,
  kSiteNotFound = 4,
  kSiteDataNotFound = 5,
  kSiteOpenListing = 6,
  kSiteOpenData = 7,
  kSiteCountValues = 8,
  kSiteWriteHeader = 9,
  kSiteReadListing = 10,
  kSiteReadValue = 11,
  kSiteWriteValues = 12,
  kSiteWriteEntry = 13,
  kSiteWriteComment = 14,
  kSiteFinding = 15,
  kSiteReadLastByte = 16,
  kSiteCloseListing = 17,
  kSiteCloseData = 18,
  kSiteDeliverSource = 19,
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr std::uint16_t kValueSize = 2;
// A listing line without its CR LF, and its fields.
constexpr std::size_t kLineSize = 37;
constexpr std::size_t kCodeWidth = 11;
constexpr std::size_t kNameWidth = 16;
constexpr std::size_t kKindWidth = 4;
constexpr std::size_t kStartWidth = 6;
constexpr std::size_t kCodeCapacity = 9;
constexpr std::size_t kNameCapacity = 14;
constexpr std::int64_t kLargestStartIndex = 32767;

// The run's state: both files and their names, the block read ahead from the listing,
// the listing line at hand, the value read ahead from the data file, the counters.
RecordFile gListing;
RecordFile gData;
PathText gListingName;
PathText gDataName;
unsigned char gBlock[kTextBufferSize];
std::uint32_t gBlockCount = 0;
std::uint32_t gBlockPosition = 0;
bool gListingEnded = false;
ShortText gLine;               // the first 255 bytes of the line, its line end left out
std::int64_t gLineLength = 0;  // the whole length, its line end left out
bool gEndsWithCrLf = false;
std::int64_t gLineNumber = 0;
std::int64_t gValueCount = 0;  // whole values in the data file
std::int64_t gNextValue = 1;   // number of the next value to take from the data file
bool gHeld = false;            // the next value has been read ahead
std::int16_t gHeldValue = 0;
std::int64_t gFindings = 0;

// True for the bytes that no token of a route source can hold: the separators, and the
// bytes that end a source line or the source.
bool EndsToken(unsigned char byte) {
  return byte == 0x20 || byte == 0x09 || byte == kCR || byte == kLF || byte == 0x1A;
}

// The next byte of the listing, or -1 at its end.
int NextListingByte() {
  if (gBlockPosition == gBlockCount) {
    if (gListingEnded) return -1;
    gBlockCount = ReadBlock(gListing, gBlock, kTextBufferSize);
    Check(kSiteReadListing);
    gBlockPosition = 0;
    if (gBlockCount == 0) {
      gListingEnded = true;
      return -1;
    }
  }
  return gBlock[gBlockPosition++];
}

// Reads the next listing line: the bytes up to a LF, which is consumed; a CR in front
// of the LF is its line end with it. False when no byte is left.
bool ReadListingLine() {
  gLine.Clear();
  gLineLength = 0;
  gEndsWithCrLf = false;
  int byte = NextListingByte();
  if (byte < 0) return false;
  int last = -1;
  for (; byte >= 0 && byte != kLF; byte = NextListingByte()) {
    gLine.Append(static_cast<unsigned char>(byte));
    ++gLineLength;
    last = byte;
  }
  if (byte == kLF && last == kCR) {
    gEndsWithCrLf = true;
    --gLineLength;
    if (gLineLength < static_cast<std::int64_t>(gLine.size())) gLine.Truncate(gLine.size() - 1);
  }
  return true;
}

// The value numbered gNextValue, read ahead and kept for TakeValue.
std::int16_t PeekValue() {
  if (!gHeld) {
    unsigned char record[kValueSize];
    ReadRecord(gData, record);
    Check(kSiteReadValue);
    gHeldValue = static_cast<std::int16_t>(static_cast<std::uint16_t>(record[0] | record[1] << 8));
    gHeld = true;
  }
  return gHeldValue;
}

// The value numbered gNextValue; the next one is numbered then.
std::int16_t TakeValue() {
  std::int16_t value = PeekValue();
  gHeld = false;
  ++gNextValue;
  return value;
}

// "[エラー] <file><label><number in 5><what>" and the closing sentence, on the error
// channel; the run goes on and ends with kRoutelstFindings.
void WriteFindingStart(std::string_view file, std::string_view label, std::int64_t number) {
  ++gFindings;
  WriteText(gErrorChannel, texts::kError);
  WriteHostText(gErrorChannel, file);
  WriteText(gErrorChannel, label);
  WriteText(gErrorChannel, FormatInteger(number, 5).view());
}
void WriteFindingEnd() {
  WriteText(gErrorChannel, texts::kKeptAsComment);
  WriteLineEnd(gErrorChannel);
  Check(kSiteFinding);
}

// The comment that keeps a listing line: its number and its bytes, with the bytes that
// would end a source line or the source shown as ^M, ^J and ^Z.
void WriteLineComment() {
  WriteText(gStandardOutput, texts::kCommentLineNo);
  WriteText(gStandardOutput, FormatInteger(gLineNumber, 5).view());
  WriteText(gStandardOutput, ": ");
  for (std::size_t i = 1; i <= gLine.size(); ++i) {
    unsigned char byte = gLine.At(i);
    if (byte == kCR || byte == kLF || byte == 0x1A) {
      WriteChar(gStandardOutput, '^');
      WriteChar(gStandardOutput, static_cast<unsigned char>(byte + 0x40));
    } else {
      WriteChar(gStandardOutput, byte);
    }
  }
  WriteLineEnd(gStandardOutput);
  Check(kSiteWriteComment);
}

// A listing line no route entry line gives: reported, and kept as a comment here.
void RejectLine(std::string_view what) {
  WriteFindingStart(gListingName.view(), texts::kLineNo, gLineNumber);
  WriteText(gErrorChannel, what);
  WriteFindingEnd();
  WriteLineComment();
}

void RejectKind(std::int64_t kind) {
  WriteFindingStart(gListingName.view(), texts::kLineNo, gLineNumber);
  WriteText(gErrorChannel, texts::kKindIs);
  WriteText(gErrorChannel, FormatInteger(kind, 0).view());
  WriteText(gErrorChannel, texts::kKindUnwritable);
  WriteFindingEnd();
  WriteLineComment();
}

// Writes the values from gNextValue up to value `last`: two positive values on one line
// (a data line takes a second value only when it is positive), a lone positive value
// or the single 0 on a line of its own. A negative value is reported and kept as a
// comment, since no data line appends one.
void WriteValuesUpTo(std::int64_t last) {
  while (gNextValue <= last) {
    std::int64_t number = gNextValue;
    std::int16_t value = TakeValue();
    if (value < 0) {
      WriteFindingStart(gDataName.view(), texts::kValueNo, number);
      WriteText(gErrorChannel, texts::kNegativeValue);
      WriteFindingEnd();
      WriteText(gStandardOutput, texts::kCommentValueNo);
      WriteText(gStandardOutput, FormatInteger(number, 5).view());
      WriteText(gStandardOutput, ": ");
      WriteText(gStandardOutput, FormatInteger(value, 0).view());
      WriteLineEnd(gStandardOutput);
      Check(kSiteWriteComment);
      continue;
    }
    WriteText(gStandardOutput, FormatInteger(value, 0).view());
    if (value > 0 && gNextValue <= last && PeekValue() > 0) {
      WriteChar(gStandardOutput, ' ');
      WriteText(gStandardOutput, FormatInteger(TakeValue(), 0).view());
    }
    WriteLineEnd(gStandardOutput);
    Check(kSiteWriteValues);
  }
}

enum class TokenFault { kNone, kEmpty, kSeparator, kTooLong };

// The token in a field filled with blanks behind it: at least one byte, at most
// `capacity`, none that would end a source token.
TokenFault ParseTokenField(std::string_view field, std::size_t capacity, std::string_view& token) {
  std::size_t end = field.size();
  while (end > 0 && field[end - 1] == ' ') --end;
  token = field.substr(0, end);
  if (token.empty()) return TokenFault::kEmpty;
  for (char byte : token) {
    if (EndsToken(static_cast<unsigned char>(byte))) return TokenFault::kSeparator;
  }
  return token.size() > capacity ? TokenFault::kTooLong : TokenFault::kNone;
}

// A number in [low, high] exactly as FormatInteger writes it in the field's width.
bool ParseNumberField(std::string_view field, std::int64_t low, std::int64_t high,
                      std::int64_t& value) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  if (at == field.size()) return false;
  value = 0;
  for (; at < field.size(); ++at) {
    if (field[at] < '0' || field[at] > '9') return false;
    value = value * 10 + (field[at] - '0');
  }
  if (value < low || value > high) return false;
  return FormatInteger(value, static_cast<int>(field.size())).view() == field;
}

// One listing line: back to the route entry line "# CODE NAME KIND" behind the values
// in front of its start index, or a finding.
void HandleListingLine() {
  if (!gEndsWithCrLf || gLineLength != static_cast<std::int64_t>(kLineSize)) {
    RejectLine(texts::kNotAListingLine);
    return;
  }
  std::string_view line = gLine.view();
  std::string_view code;
  std::string_view name;
  TokenFault code_fault = ParseTokenField(line.substr(0, kCodeWidth), kCodeCapacity, code);
  TokenFault name_fault = ParseTokenField(line.substr(kCodeWidth, kNameWidth), kNameCapacity, name);
  std::int64_t kind = 0;
  bool kind_parsed =
      ParseNumberField(line.substr(kCodeWidth + kNameWidth, kKindWidth), 0, 255, kind);
  std::int64_t start = 0;
  bool start_parsed =
      ParseNumberField(line.substr(kLineSize - kStartWidth), 1, kLargestStartIndex, start);
  bool start_in_order = start_parsed && start >= gNextValue;
  bool start_in_values = start_parsed && start <= gValueCount + 1;

  // The values in front of the entry come first, whatever becomes of the entry, so that
  // its comment stands where the entry would.
  if (start_in_order && start_in_values) WriteValuesUpTo(start - 1);

  if (code_fault == TokenFault::kEmpty) return RejectLine(texts::kCodeEmpty);
  if (code_fault == TokenFault::kSeparator) return RejectLine(texts::kCodeSeparator);
  if (code_fault == TokenFault::kTooLong) return RejectLine(texts::kCodeTooLong);
  if (name_fault == TokenFault::kEmpty) return RejectLine(texts::kNameEmpty);
  if (name_fault == TokenFault::kSeparator) return RejectLine(texts::kNameSeparator);
  if (name_fault == TokenFault::kTooLong) return RejectLine(texts::kNameTooLong);
  if (!kind_parsed) return RejectLine(texts::kKindNotNumber);
  // routepak takes kind + 0x30 (modulo 256) as the first byte of the kind token.
  unsigned char kind_byte = static_cast<unsigned char>(kind + 0x30);
  if (EndsToken(kind_byte)) return RejectKind(kind);
  if (!start_parsed) return RejectLine(texts::kStartNotNumber);
  if (!start_in_order) return RejectLine(texts::kStartGoesDown);
  if (!start_in_values) return RejectLine(texts::kStartPastValues);

  WriteText(gStandardOutput, "# ");
  WriteText(gStandardOutput, code);
  WriteChar(gStandardOutput, ' ');
  WriteText(gStandardOutput, name);
  WriteChar(gStandardOutput, ' ');
  WriteChar(gStandardOutput, kind_byte);
  WriteLineEnd(gStandardOutput);
  Check(kSiteWriteEntry);
}

// After the last value: a byte left over is reported and kept as a comment ("$4A").
void HandleLastByte() {
  unsigned char byte = 0;
  std::uint32_t count = ReadBlock(gData, &byte, 1);
  Check(kSiteReadLastByte);
  if (count == 0) return;
  static const char kHex[] = "0123456789ABCDEF";
  WriteFindingStart(gDataName.view(), texts::kValueNo, gValueCount + 1);
  WriteText(gErrorChannel, texts::kOddLength);
  WriteFindingEnd();
  WriteText(gStandardOutput, texts::kCommentValueNo);
  WriteText(gStandardOutput, FormatInteger(gValueCount + 1, 5).view());
  WriteText(gStandardOutput, ": $");
  WriteChar(gStandardOutput, static_cast<unsigned char>(kHex[byte >> 4]));
  WriteChar(gStandardOutput, static_cast<unsigned char>(kHex[byte & 0xF]));
  WriteLineEnd(gStandardOutput);
  Check(kSiteWriteComment);
}

}  // namespace

void RunRoutelst() {
  // The run starts afresh, whatever an earlier run in the same process left when it
  // was stopped: opening a file never closes a handle that run held.
  gListing = RecordFile{};
  gData = RecordFile{};
  gBlockCount = 0;
  gBlockPosition = 0;
  gListingEnded = false;
  gLineNumber = 0;
  gNextValue = 1;
  gHeld = false;
  gFindings = 0;
  AnswerHelpOrVersion(texts::kRoutelstTitle, texts::kVersion, texts::kRoutelstUsage);
  WriteBanner(texts::kRoutelstTitle, texts::kVersion, {kUnit, kSiteBannerTitle});

  if (ArgumentCount() < 1) {
    WriteErrorLine(texts::kSpecifyFileName, std::string_view(), {kUnit, kSiteNoArgument});
    StopProcess(1);
  }
  gListingName = Argument(1);
  if (!FileExists(gListingName.view())) {
    WriteHostErrorLine(gListingName.view(), texts::kSpaceNotFound, {kUnit, kSiteNotFound});
    StopProcess(1);
  }
  gDataName = Join<kPathCapacity>(DirectoryOf(gListingName.view()).view(), "TEVO_URT.DAT");
  if (!FileExists(gDataName.view())) {
    WriteHostErrorLine(gDataName.view(), texts::kSpaceNotFound, {kUnit, kSiteDataNotFound});
    StopProcess(1);
  }

  // Read access only: listing changes neither file, and read-only files list.
  OpenRecordFileForReading(gListing, gListingName.view(), 1);
  Check(kSiteOpenListing);
  OpenRecordFileForReading(gData, gDataName.view(), kValueSize);
  Check(kSiteOpenData);
  gValueCount = RecordCount(gData);
  Check(kSiteCountValues);

  WriteText(gStandardOutput, texts::kSourceHeader);
  WriteLineEnd(gStandardOutput);
  Check(kSiteWriteHeader);
  while (ReadListingLine()) {
    ++gLineNumber;
    HandleListingLine();
  }
  WriteValuesUpTo(gValueCount);
  HandleLastByte();

  CloseRecordFile(gListing);
  Check(kSiteCloseListing);
  CloseRecordFile(gData);
  Check(kSiteCloseData);
  if (gFindings > 0) {
    // A source cut short by a full disk must not end as a mere finding: its last
    // delivery is checked here, at a site of this tool's own.
    CloseText(gStandardOutput);
    Check(kSiteDeliverSource);
    StopProcess(kRoutelstFindings);
  }
  StopProcess(0);
}
