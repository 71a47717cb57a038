#include "aliaslst/aliaslst.h"

#include <cstdint>

#include "common/io.h"
#include "common/texts.h"
#include "formats/alias_record.h"
#include "formats/file_kind.h"
#include "frame/prologue.h"
#include "frame/source.h"
#include "frame/tool.h"
#include "frame/units.h"
#include "text/bytes.h"
#include "text/numbers.h"
#include "text/routines.h"

namespace {

// Where each check stands, for the run-time error report ("0004:SSSS").
constexpr std::uint16_t kUnit = unit::kAliaslst;
enum Site : std::uint16_t {
  kSiteBannerTitle = 1,
  kSiteBannerVersion = 2,  // checked by WriteBanner, behind the title
  kSiteNoArgument = 3,
  kSiteNotFound = 4,
  kSiteOpenTable = 5,
  kSiteRecordCount = 6,
  kSiteReadRecord = 7,
  kSiteListingLine = 8,
  kSiteCloseTable = 9,
  kSiteKindWords = 10,
  kSiteBadFormat = 11,
};

void Check(Site site) {
  CheckIo({kUnit, site});
}

const ToolDescription kAliaslst{
    kUnit,
    texts::kAliaslstTitle,
    texts::kVersionAlpha,
    texts::kAliaslstUsage,
    texts::kAliaslstUsageEnglish,
    {texts::kSpecifyFileName, {}},
    {texts::kFileNotFound, {}},
    {kSiteBannerTitle, kSiteNoArgument, kSiteNotFound},
};

constexpr char kTab = 0x09;

// The listing's forms: the default one, and three for scripts (--format).
enum class ListFormat : std::uint8_t { kListing, kTsv, kCsv, kJson };

// The options: --format=VALUE or --format VALUE; the table is the first other argument.
class ListOptions final : public OptionRefusals {
 public:
  ListOptions() {
    int count = ArgumentCount();
    for (int i = 1; i <= count; ++i) {
      PathText argument = Argument(i);
      std::string_view text = argument.view();
      if (text == "--format") {
        Mark(i);
        if (i < count) {
          PathText value = Argument(++i);
          Mark(i);
          Read(value.view());
        } else {
          Read({});
        }
        continue;
      }
      if (text.starts_with("--format=")) {
        Mark(i);
        Read(text.substr(9));
        continue;
      }
      if (file == 0) file = i;
    }
  }

  void RefuseBadOptions() override {
    if (!bad_) return;
    if (value_.empty()) {
      WriteErrorLine(texts::kNoListFormat, {}, {kUnit, kSiteBadFormat});
    } else {
      WriteText(gErrorChannel, texts::kBadFormat);
      WriteShownValue(value_.view());
      WriteText(gErrorChannel, texts::kBadListFormatEnd);
      WriteLineEnd(gErrorChannel);
      CheckIo({kUnit, kSiteBadFormat});
    }
    StopProcess(1);
  }

  bool UsesArgument(int index) const override {
    return index >= 1 && index <= kMostMarked && taken_[index - 1];
  }

  std::string_view OptionsText() const override { return texts::kListerOptions; }

  ListFormat format = ListFormat::kListing;
  int file = 0;

 private:
  static constexpr int kMostMarked = 64;  // options past the 64th argument go unmarked
  void Mark(int index) {
    if (index >= 1 && index <= kMostMarked) taken_[index - 1] = true;
  }
  bool taken_[kMostMarked] = {};

  void Read(std::string_view value) {
    if (bad_) return;
    if (value == "tsv") {
      format = ListFormat::kTsv;
    } else if (value == "csv") {
      format = ListFormat::kCsv;
    } else if (value == "json") {
      format = ListFormat::kJson;
    } else {
      bad_ = true;
      value_.Assign(value);
    }
  }

  bool bad_ = false;
  PathText value_;
};

// One run of aliaslst: the table (closed when the run starts), one record, and the
// count of whole records with the running number, both wide enough for a file of any
// size. Made anew for every run.
class AliaslstRun {
 public:
  [[noreturn]] void Run() {
    ListOptions options;
    table_name_ = RunPrologue(kAliaslst, options.file, &options);
    format_ = options.format;
    // JSON is UTF-8 whatever the setting: standard output delivers it so from the start.
    if (format_ == ListFormat::kJson) DeliverUtf8(gStandardOutput);
    SayKindOnTerminal();

    // Read access only: listing never changes the table, and a read-only table lists.
    OpenRecordFileForReading(table_, table_name_.view(), kAliasRecordSize);
    Check(kSiteOpenTable);
    // A partial record at the end is not counted, so it is neither read nor listed.
    record_count_ = RecordCount(table_);
    Check(kSiteRecordCount);
    // The records follow one another from record 0: line k shows record k - 1.
    for (running_number_ = 1; running_number_ <= record_count_; ++running_number_) {
      ReadRecord(table_, record_bytes_);
      Check(kSiteReadRecord);
      if (format_ == ListFormat::kListing) {
        // The listing takes the texts where they were read.
        WriteListingLine(ViewAliasRecord(record_bytes_));
      } else {
        DecodeAliasRecord(record_bytes_, record_);
        if (running_number_ == 1) station_count_ = record_.number;
        WriteScriptLine();
      }
    }
    CloseRecordFile(table_);
    Check(kSiteCloseTable);
    StopProcess(0);
  }

 private:
  // On a terminal only, one line when the file is no alias table by its content
  // (formats/file_kind.h); every record is listed all the same.
  void SayKindOnTerminal() {
    if (!ErrorChannelOnTerminal()) return;
    unsigned char first[kFileKindBytes] = {};
    std::uint32_t count = 0;
    std::int64_t size = 0;
    if (!PeekFileStart(table_name_.view(), first, kFileKindBytes, &count, &size)) return;
    FileKind kind = JudgeFileKind(first, count, size);
    if (kind == FileKind::kAliasTable || size == 0) return;
    WriteHostText(gErrorChannel, table_name_.view());
    WriteText(gErrorChannel, kind == FileKind::kRouteListing ? texts::kIsRouteListing
                             : kind == FileKind::kBinary     ? texts::kIsBinary
                                                             : texts::kIsSource);
    WriteText(gErrorChannel, texts::kAliaslstLists);
    WriteLineEnd(gErrorChannel);
    Check(kSiteKindWords);
  }

  // code (9 bytes) TAB name (14 bytes) TAB kind (3) TAB number (5, or 6 below -9999),
  // composed whole and written in one call.
  void WriteListingLine(const AliasRecordView& record) {
    char line[64];  // 35 bytes at most, room for any number's digits
    char* at = PadInto(line, record.code, kAliasCodeCapacity);
    std::size_t code_end = static_cast<std::size_t>(at - line);
    *at++ = kTab;
    at = PadInto(at, record.name, kAliasNameCapacity);
    std::size_t name_end = static_cast<std::size_t>(at - line);
    *at++ = kTab;
    at = FormatIntegerInto(at, record.kind, 3);
    *at++ = kTab;
    at = FormatIntegerInto(at, record.number, 5);
    // The code and the name are fields: a kanji cut at either's end is shown alone.
    const std::size_t fields[] = {code_end, name_end};
    WriteLine(gStandardOutput, line, static_cast<std::size_t>(at - line), fields);
    Check(kSiteListingLine);
  }

  // The part of the table record `index` is in, as aliaspak writes it: the header, then
  // the station aliases up to the header's count, then the reading entries.
  std::string_view Part(std::int64_t index) const {
    if (index == 0) return "header";
    return index <= station_count_ ? "station" : "reading";
  }

  // A text field for a script: the stored bytes up to the length, unpadded; TSV escapes
  // TAB, CR, LF and the backslash (\t \r \n \\), CSV quotes a field that holds a comma, a
  // quote, CR or LF (the quote doubled).
  char* PutField(char* at, std::string_view text) {
    if (format_ == ListFormat::kTsv) {
      for (char c : text) {
        char escaped = c == '\t' ? 't' : c == '\r' ? 'r' : c == '\n' ? 'n' : c == '\\' ? '\\' : 0;
        if (escaped != 0) {
          *at++ = '\\';
          *at++ = escaped;
        } else {
          *at++ = c;
        }
      }
      return at;
    }
    bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quote) *at++ = '"';
    for (char c : text) {
      if (c == '"') *at++ = '"';
      *at++ = c;
    }
    if (quote) *at++ = '"';
    return at;
  }

  // A JSON string of Shift-JIS bytes, written to standard output, which delivers UTF-8
  // (DeliverUtf8): '"', '\\' and control bytes escaped, a byte that is no character as
  // \ufffd (the bytes themselves are in the "_hex" fields).
  static void WriteJsonString(std::string_view text) {
    WriteText(gStandardOutput, "\"");
    std::size_t from = 0;
    std::size_t i = 0;
    while (i < text.size()) {
      auto byte = static_cast<unsigned char>(text[i]);
      std::size_t length = ShiftJisCharLength(text, i);
      if (length != 0 && byte >= 0x20 && byte != '"' && byte != '\\') {
        i += length;
        continue;
      }
      if (i > from) WriteField(gStandardOutput, text.substr(from, i - from));
      if (length == 0) {
        WriteText(gStandardOutput, "\\ufffd");
      } else if (byte < 0x20) {
        const char escape[6] = {'\\', 'u', '0', '0', HexDigit(byte >> 4), HexDigit(byte)};
        WriteText(gStandardOutput, std::string_view(escape, 6));
      } else {
        const char escape[2] = {'\\', static_cast<char>(byte)};
        WriteText(gStandardOutput, std::string_view(escape, 2));
      }
      ++i;
      from = i;
    }
    if (i > from) WriteField(gStandardOutput, text.substr(from, i - from));
    WriteText(gStandardOutput, "\"");
  }

  char* PutHex(char* at, std::string_view text) {
    *at++ = '"';
    for (char c : text) {
      auto byte = static_cast<unsigned char>(c);
      *at++ = HexDigit(byte >> 4);
      *at++ = HexDigit(byte);
    }
    *at++ = '"';
    return at;
  }

  static char* Put(char* at, std::string_view text) {
    for (char c : text) *at++ = c;
    return at;
  }

  // One record for a script: record number, part, code, name, kind, number, LF. TSV
  // and CSV in the stream's encoding (the code and the name are text fields of the
  // line), JSON as UTF-8 bytes written as they are.
  void WriteScriptLine() {
    char line[512];  // the longest, a JSON line of 9 + 14 bytes each written 6-fold, fits
    char* at = line;
    std::int64_t index = running_number_ - 1;
    std::string_view code = record_.code.view();
    std::string_view name = record_.name.view();
    if (format_ == ListFormat::kJson) {
      auto out = [](const char* from, const char* to) {
        WriteText(gStandardOutput, std::string_view(from, static_cast<std::size_t>(to - from)));
      };
      at = Put(at, "{\"record\":");
      at = FormatIntegerInto(at, index, 0);
      at = Put(at, ",\"part\":\"");
      at = Put(at, Part(index));
      at = Put(at, "\",\"code\":");
      out(line, at);
      WriteJsonString(code);
      WriteText(gStandardOutput, ",\"name\":");
      WriteJsonString(name);
      at = line;
      at = Put(at, ",\"kind\":");
      at = FormatIntegerInto(at, record_.kind, 0);
      at = Put(at, ",\"number\":");
      at = FormatIntegerInto(at, record_.number, 0);
      at = Put(at, ",\"code_hex\":");
      at = PutHex(at, code);
      at = Put(at, ",\"name_hex\":");
      at = PutHex(at, name);
      at = Put(at, "}\n");
      out(line, at);
      FinishWrite(gStandardOutput);
      Check(kSiteListingLine);
      return;
    }
    const char separator = format_ == ListFormat::kTsv ? kTab : ',';
    at = FormatIntegerInto(at, index, 0);
    *at++ = separator;
    at = Put(at, Part(index));
    *at++ = separator;
    char* code_start = at;
    at = PutField(at, code);
    char* code_end = at;
    *at++ = separator;
    char* name_start = at;
    at = PutField(at, name);
    char* name_end = at;
    *at++ = separator;
    at = FormatIntegerInto(at, record_.kind, 0);
    *at++ = separator;
    at = FormatIntegerInto(at, record_.number, 0);
    *at++ = '\n';
    // The code and the name as text fields: a kanji cut at either's end is shown alone.
    auto span = [](const char* from, const char* to) {
      return std::string_view(from, static_cast<std::size_t>(to - from));
    };
    WriteText(gStandardOutput, span(line, code_start));
    WriteField(gStandardOutput, span(code_start, code_end));
    WriteText(gStandardOutput, span(code_end, name_start));
    WriteField(gStandardOutput, span(name_start, name_end));
    WriteText(gStandardOutput, span(name_end, at));
    FinishWrite(gStandardOutput);
    Check(kSiteListingLine);
  }

  RecordFile table_;
  PathText table_name_;
  ListFormat format_ = ListFormat::kListing;
  std::int64_t station_count_ = 0;
  AliasRecord record_;
  AliasRecordBytes record_bytes_ = {};
  std::int64_t record_count_ = 0;
  std::int64_t running_number_ = 0;
};

}  // namespace

void RunAliaslst() {
  AliaslstRun run;
  run.Run();
}
