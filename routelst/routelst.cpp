#include "routelst/routelst.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "checker/listing_reader.h"
#include "checker/text_report.h"
#include "common/encoding_setting.h"
#include "common/errors.h"
#include "common/io.h"
#include "common/texts.h"
#include "formats/file_kind.h"
#include "formats/route_files.h"
#include "formats/route_listing.h"
#include "frame/prologue.h"
#include "frame/source.h"
#include "frame/tool.h"
#include "frame/units.h"
#include "frame/words.h"
#include "text/bytes.h"
#include "text/numbers.h"
#include "text/routines.h"
#include "text/utf8.h"

namespace {

// Where each check stands, for the run-time error report ("0005:SSSS").
constexpr std::uint16_t kUnit = unit::kRoutelst;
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
  kSiteKindWords = 20,
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

const ToolDescription kRoutelst{
    kUnit,
    texts::kRoutelstTitle,
    texts::kVersion,
    texts::kRoutelstUsage,
    texts::kRoutelstUsageEnglish,
    {texts::kSpecifyFileName, {}},
    {{}, texts::kSpaceNotFound, true},
    {kSiteBannerTitle, kSiteNoArgument, kSiteNotFound},
};

constexpr unsigned char kCR = kListingLineEnd[0];
constexpr unsigned char kLF = kListingLineEnd[1];

// The source goes out in UTF-8, to be read back by routepak: by the setting
// (TEVO_ENCODING=UTF-8), or to a pipe or a file in a UTF-8 locale. A terminal that
// only shows it in UTF-8 is read by a person, not by routepak.
bool SourceInUtf8() {
  return CurrentEncodingSetting() == EncodingSetting::kUtf8 ||
         (gStandardOutput.conversion == HostTerminal::kUtf8 && !gStandardOutput.on_terminal);
}

// True when every character of `token` comes back from UTF-8 as the same bytes (see
// SurvivesUtf8): what routepak reads from a UTF-8 source is then what the files hold.
bool SurvivesUtf8Whole(std::string_view token) {
  std::size_t at = 0;
  while (at < token.size()) {
    std::size_t length = SurvivesUtf8(token.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// One run of routelst: both files (closed when the run starts) and their names, the
// block read ahead from the listing, the listing line at hand, the value read ahead
// from the data file, the counters. Made anew for every run.
class RoutelstRun {
 public:
  [[noreturn]] void Run() {
    listing_name_ = RunPrologue(kRoutelst);
    SayKindOnTerminal();
    data_name_ = Join<kPathCapacity>(DirectoryOf(listing_name_.view()).view(), kRouteDataName);
    std::uint16_t data_error = 0;
    if (!FileExists(data_name_.view(), &data_error)) {
      NoteMissingData(listing_name_.view(), data_name_.view(), data_error);
      WriteHostErrorLine(data_name_.view(), texts::kSpaceNotFound, {kUnit, kSiteDataNotFound});
      StopProcess(1);
    }

    // Read access only: listing changes neither file, and read-only files list.
    OpenRecordFileForReading(listing_, listing_name_.view(), 1);
    Check(kSiteOpenListing);
    OpenRecordFileForReading(data_, data_name_.view(), kRouteValueSize);
    Check(kSiteOpenData);
    value_count_ = RecordCount(data_);
    Check(kSiteCountValues);

    WriteText(gStandardOutput, texts::kSourceHeader);
    WriteLineEnd(gStandardOutput);
    Check(kSiteWriteHeader);
    while (lines_.Read()) {
      ++line_number_;
      HandleListingLine();
    }
    WriteValuesUpTo(value_count_);
    HandleLastByte();

    CloseRecordFile(listing_);
    Check(kSiteCloseListing);
    CloseRecordFile(data_);
    Check(kSiteCloseData);
    if (findings_.findings() > 0) {
      // A source cut short by a full disk must not end as a mere finding: its last
      // delivery is checked here, at a site of this tool's own.
      CloseText(gStandardOutput);
      Check(kSiteDeliverSource);
      StopProcess(kExitFindings);
    }
    StopProcess(0);
  }

 private:
  // On a terminal only, one line when the file is no route listing by its content
  // (formats/file_kind.h); the run goes on as for any file.
  void SayKindOnTerminal() {
    if (!ErrorChannelOnTerminal()) return;
    unsigned char first[kFileKindBytes] = {};
    std::uint32_t count = 0;
    std::int64_t size = 0;
    if (!PeekFileStart(listing_name_.view(), first, kFileKindBytes, &count, &size)) return;
    FileKind kind = JudgeFileKind(first, count, size);
    if (kind == FileKind::kRouteListing || size == 0) return;
    WriteHostText(gErrorChannel, listing_name_.view());
    WriteText(gErrorChannel, kind == FileKind::kAliasTable ? texts::kIsAliasTable
                             : kind == FileKind::kBinary   ? texts::kIsBinary
                                                           : texts::kIsSource);
    WriteText(gErrorChannel, texts::kRoutelstReads);
    WriteLineEnd(gErrorChannel);
    Check(kSiteKindWords);
  }

  // The value numbered next_value_, read ahead and kept for TakeValue.
  std::int16_t PeekValue() {
    if (!held_) {
      RouteValueBytes record;
      ReadRecord(data_, record);
      Check(kSiteReadValue);
      held_value_ = DecodeRouteValue(record);
      held_ = true;
    }
    return held_value_;
  }

  // The value numbered next_value_; the next one is numbered then.
  std::int16_t TakeValue() {
    std::int16_t value = PeekValue();
    held_ = false;
    ++next_value_;
    return value;
  }

  // The findings: "[エラー] <file><label><number in 5><what>" and the closing sentence,
  // on the error channel (checker/text_report.h); the run goes on and ends with
  // kExitFindings.
  void Report(FindingUnit unit, std::int64_t number, std::string_view what) {
    findings_.Begin(Severity::kError, number, unit,
                    unit == FindingUnit::kValue ? data_name_.view() : listing_name_.view());
    findings_.Say(what);
    findings_.EndMessage();
  }

  // The comment that keeps a listing line: its number and its bytes, with the bytes that
  // would end a source line or the source shown as ^M, ^J and ^Z. In a UTF-8 source a
  // byte that is no character (it would read as U+FFFD, which no Shift-JIS source
  // holds) is shown as <XX>, so that routepak reads the source back.
  void WriteLineComment() {
    WriteText(gStandardOutput, texts::kCommentLineNo);
    WriteText(gStandardOutput, FormatInteger(line_number_, 5).view());
    WriteText(gStandardOutput, ": ");
    bool utf8 = SourceInUtf8();
    std::string_view line = lines_.line().view();
    for (std::size_t i = 0; i < line.size(); ++i) {
      unsigned char byte = static_cast<unsigned char>(line[i]);
      if (byte == kCR || byte == kLF || byte == 0x1A) {
        WriteChar(gStandardOutput, '^');
        WriteChar(gStandardOutput, static_cast<unsigned char>(byte + 0x40));
        continue;
      }
      std::uint32_t used = 1;
      if (utf8 && byte >= 0x80 &&
          DecodeCp932(reinterpret_cast<const unsigned char*>(line.data() + i),
                      static_cast<std::uint32_t>(line.size() - i), &used) == 0xFFFD) {
        const char hex[4] = {'<', HexDigit(byte >> 4), HexDigit(byte), '>'};
        WriteText(gStandardOutput, std::string_view(hex, 4));
        continue;
      }
      WriteChar(gStandardOutput, byte);
      if (used == 2) WriteChar(gStandardOutput, static_cast<unsigned char>(line[++i]));
    }
    WriteLineEnd(gStandardOutput);
    Check(kSiteWriteComment);
  }

  // A listing line no route entry line gives: reported, and kept as a comment here.
  void RejectLine(std::string_view what) {
    Report(FindingUnit::kLine, line_number_, what);
    WriteLineComment();
  }

  void RejectKind(std::int64_t kind, std::string_view why) {
    findings_.Begin(Severity::kError, line_number_, FindingUnit::kLine, listing_name_.view());
    findings_.Say(texts::kKindIs);
    findings_.SayNumber(kind);
    findings_.Say(why);
    findings_.EndMessage();
    WriteLineComment();
  }

  // Writes the values from next_value_ up to value `last`: two positive values on one line
  // (a data line takes a second value only when it is positive), a lone positive value
  // or the single 0 on a line of its own. A negative value is reported and kept as a
  // comment, since no data line appends one.
  void WriteValuesUpTo(std::int64_t last) {
    while (next_value_ <= last) {
      std::int64_t number = next_value_;
      std::int16_t value = TakeValue();
      if (value < 0) {
        Report(FindingUnit::kValue, number, texts::kNegativeValue);
        WriteText(gStandardOutput, texts::kCommentValueNo);
        WriteText(gStandardOutput, FormatInteger(number, 5).view());
        WriteText(gStandardOutput, ": ");
        WriteText(gStandardOutput, FormatInteger(value, 0).view());
        WriteLineEnd(gStandardOutput);
        Check(kSiteWriteComment);
        continue;
      }
      // The second value is read before the line is begun: a read that fails then
      // leaves only whole lines in front of the report. The line goes in one call.
      bool pair = value > 0 && next_value_ <= last && PeekValue() > 0;
      char line[48];
      char* at = FormatIntegerInto(line, value, 0);
      if (pair) {
        *at++ = ' ';
        at = FormatIntegerInto(at, TakeValue(), 0);
      }
      WriteLine(gStandardOutput, line, static_cast<std::size_t>(at - line));
      Check(kSiteWriteValues);
    }
  }

  // One listing line: back to the route entry line "# CODE NAME KIND" behind the values
  // in front of its start index, or a finding.
  void HandleListingLine() {
    if (!lines_.ends_with_cr_lf() ||
        lines_.length() != static_cast<std::int64_t>(kListingLineSize)) {
      RejectLine(texts::kNotAListingLine);
      return;
    }
    ListingLine listing = ParseListingLine(lines_.line().view());
    std::string_view code = listing.code;
    std::string_view name = listing.name;
    TokenFault code_fault = listing.code_fault;
    TokenFault name_fault = listing.name_fault;
    std::int64_t kind = listing.kind;
    bool kind_parsed = listing.kind_parsed;
    std::int64_t start = listing.start_index;
    bool start_parsed = listing.start_parsed;
    bool start_in_order = start_parsed && start >= next_value_;
    bool start_in_values = start_parsed && start <= value_count_ + 1;

    // The values in front of the entry come first, whatever becomes of the entry, so that
    // its comment stands where the entry would.
    if (start_in_order && start_in_values) WriteValuesUpTo(start - 1);

    if (code_fault == TokenFault::kEmpty) return RejectLine(texts::kCodeEmpty);
    if (code_fault == TokenFault::kSeparator) return RejectLine(texts::kCodeSeparator);
    if (code_fault == TokenFault::kTooLong) return RejectLine(texts::kCodeTooLong);
    if (name_fault == TokenFault::kEmpty) return RejectLine(texts::kNameEmpty);
    if (name_fault == TokenFault::kSeparator) return RejectLine(texts::kNameSeparator);
    if (name_fault == TokenFault::kTooLong) return RejectLine(texts::kNameTooLong);
    // A UTF-8 source gives routepak back only characters that survive the way there.
    bool utf8 = SourceInUtf8();
    if (utf8 && !SurvivesUtf8Whole(code)) return RejectLine(texts::kCodeNoUtf8);
    if (utf8 && !SurvivesUtf8Whole(name)) return RejectLine(texts::kNameNoUtf8);
    if (!kind_parsed) return RejectLine(texts::kKindNotNumber);
    // routepak takes kind + 0x30 (modulo 256) as the first byte of the kind token.
    unsigned char kind_byte = static_cast<unsigned char>(kind + 0x30);
    if (EndsRouteToken(kind_byte)) return RejectKind(kind, texts::kKindUnwritable);
    const char kind_text[1] = {static_cast<char>(kind_byte)};
    if (utf8 && SurvivesUtf8(std::string_view(kind_text, 1)) == 0) {
      return RejectKind(kind, texts::kKindNoUtf8);
    }
    if (!start_parsed) return RejectLine(texts::kStartNotNumber);
    if (!start_in_order) return RejectLine(texts::kStartGoesDown);
    if (!start_in_values) return RejectLine(texts::kStartPastValues);

    // "# CODE NAME K", composed whole: code and name fit their fields (checked above),
    // and each is a text field of the line.
    char entry[kListingLineSize + 8];
    char* at = entry;
    *at++ = '#';
    *at++ = ' ';
    at = PadInto(at, code, static_cast<int>(code.size()));
    std::size_t code_end = static_cast<std::size_t>(at - entry);
    *at++ = ' ';
    at = PadInto(at, name, static_cast<int>(name.size()));
    std::size_t name_end = static_cast<std::size_t>(at - entry);
    *at++ = ' ';
    *at++ = static_cast<char>(kind_byte);
    const std::size_t fields[] = {code_end, name_end};
    WriteLine(gStandardOutput, entry, static_cast<std::size_t>(at - entry), fields);
    Check(kSiteWriteEntry);
  }

  // After the last value: a byte left over is reported and kept as a comment ("$4A").
  void HandleLastByte() {
    unsigned char byte = 0;
    std::uint32_t count = ReadBlock(data_, &byte, 1);
    Check(kSiteReadLastByte);
    if (count == 0) return;
    Report(FindingUnit::kValue, value_count_ + 1, texts::kOddLength);
    WriteText(gStandardOutput, texts::kCommentValueNo);
    WriteText(gStandardOutput, FormatInteger(value_count_ + 1, 5).view());
    WriteText(gStandardOutput, ": $");
    WriteChar(gStandardOutput, static_cast<unsigned char>(HexDigit(byte >> 4)));
    WriteChar(gStandardOutput, static_cast<unsigned char>(HexDigit(byte)));
    WriteLineEnd(gStandardOutput);
    Check(kSiteWriteComment);
  }

  RecordFile listing_;
  RecordFile data_;
  PathText listing_name_;
  PathText data_name_;
  ListingLineReader lines_{listing_, {kUnit, kSiteReadListing}};
  std::int64_t line_number_ = 0;
  std::int64_t value_count_ = 0;  // whole values in the data file
  std::int64_t next_value_ = 1;   // number of the next value to take from the data file
  bool held_ = false;             // the next value has been read ahead
  std::int16_t held_value_ = 0;
  TextReport report_{gErrorChannel,
                     {},
                     {kUnit, kSiteFinding},
                     {{}, texts::kKeptAsComment, texts::kError, texts::kValueNo}};
  FindingWriter findings_{report_};
};

}  // namespace

void RunRoutelst() {
  RoutelstRun run;
  run.Run();
}
