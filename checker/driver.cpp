#include "checker/driver.h"

#include "checker/json_report.h"
#include "checker/text_report.h"
#include "common/encoding_setting.h"
#include "common/io.h"
#include "common/texts.h"
#include "frame/prologue.h"
#include "frame/run.h"
#include "frame/source.h"

namespace {

// A text stream as a line source, every step checked at its site. The reader ahead
// is a second stream on the same open handle (OpenTextAhead), given by the source itself
// where the file can be read again (a file on a disk), from the start and with the same
// encoding: the file judged and read, never a second open by name.
class StreamLineSource final : public LineSource {
 public:
  struct Sites {
    CheckSite at_end;
    CheckSite read;
  };

  StreamLineSource(TextStream& stream, Sites sites) : stream_(stream), sites_(sites) {}

  bool AtEnd() override {
    bool at_end = AtEndOfText(stream_);
    CheckIo(sites_.at_end);
    return at_end;
  }
  std::string_view Read(ShortText& spill, LineFacts& facts) override {
    std::string_view line = ReadTextLineInPlace(stream_, spill, facts);
    CheckIo(sites_.read);
    return line;
  }
  std::int64_t Skip(std::int64_t most) override {
    std::int64_t passed = SkipTextLines(stream_, most);
    CheckIo(sites_.read);
    return passed;
  }
  std::int64_t CountBytesFromEndMarker() override {
    std::int64_t count = ::CountBytesFromEndMarker(stream_);
    CheckIo(end_marker_);
    return count;
  }
  bool ReadsUtf8() override { return ::ReadsUtf8(stream_); }
  bool ShiftJisDeclared() override {
    return CurrentEncodingSetting() == EncodingSetting::kShiftJis;
  }
  FirstBlockJudgement FirstBlock() override { return first_block_; }
  void SetFirstBlock(FirstBlockJudgement judgement) { first_block_ = judgement; }
  bool TakeFault(std::int64_t up_to_line, SourceFault* fault) override {
    return TakeSourceFault(stream_, up_to_line, fault);
  }
  LineSource* OpenAhead() override {
    if (ahead_ == nullptr) return nullptr;
    OpenTextAhead(ahead_->stream_, stream_, bytes_);
    CheckIo(ahead_open_);
    return ahead_;
  }
  void CloseAhead() override {
    if (ahead_ == nullptr) return;
    CloseText(ahead_->stream_);
    CheckIo(ahead_close_);
  }

  // The file's encoding, for the reader ahead, and where it lives; without a call, the
  // source gives none (it is read once).
  void AllowAhead(StreamLineSource* ahead, SourceBytes bytes, CheckSite open, CheckSite close) {
    ahead_ = ahead;
    bytes_ = bytes;
    ahead_open_ = open;
    ahead_close_ = close;
  }
  void SetEndMarkerSite(CheckSite site) { end_marker_ = site; }

 private:
  TextStream& stream_;
  Sites sites_;
  CheckSite end_marker_{1, 0};
  StreamLineSource* ahead_ = nullptr;
  SourceBytes bytes_ = SourceBytes::kAsIs;
  CheckSite ahead_open_{1, 0};
  CheckSite ahead_close_{1, 0};
  FirstBlockJudgement first_block_ = FirstBlockJudgement::kNone;
};

enum class ReportKind : std::uint8_t { kText, kGcc, kJson, kSarif };

// The checker's options, anywhere among the arguments: "--format=F" or "--format F"
// (text, gcc, json, sarif), "--ignore=CODES" or "--ignore CODES" (registered codes,
// parted by commas; again and again). The first other argument is the source. The
// refusal of a bad one comes from the prologue, behind the banner.
class CheckerOptions final : public OptionRefusals {
 public:
  CheckerOptions(CheckSite bad_format, CheckSite bad_code)
      : bad_format_(bad_format), bad_code_(bad_code) {
    int count = ArgumentCount();
    for (int i = 1; i <= count; ++i) {
      PathText argument = Argument(i);
      std::string_view text = argument.view();
      if (Take(text, "--format", i, count, &CheckerOptions::ReadFormat)) continue;
      if (Take(text, "--ignore", i, count, &CheckerOptions::ReadCodes)) continue;
      if (file == 0) file = i;
    }
  }

  void RefuseBadOptions() override {
    switch (fault_) {
      case Fault::kNone:
        return;
      case Fault::kNoFormat:
        WriteErrorLine(texts::kNoFormat, {}, bad_format_);
        break;
      case Fault::kBadFormat:
        Refuse(texts::kBadFormat, texts::kBadFormatEnd, bad_format_);
        break;
      case Fault::kNoCodes:
        WriteErrorLine(texts::kNoCodes, {}, bad_code_);
        break;
      case Fault::kBadCode:
        Refuse(texts::kBadCode, texts::kBadCodeEnd, bad_code_);
        break;
    }
    StopProcess(1);
  }

  std::string_view OptionsText() const override { return texts::kCheckerOptions; }

  bool UsesArgument(int argument) const override {
    return argument >= 1 && argument < kMostArguments &&
           (taken_[argument / 8] >> (argument % 8) & 1) != 0;
  }

  ReportKind format = ReportKind::kText;
  FindingCodeSet ignored;
  int file = 0;  // the source's argument, 0 for none

 private:
  enum class Fault : std::uint8_t { kNone, kNoFormat, kBadFormat, kNoCodes, kBadCode };
  // Room for the marks of the arguments the options take (those past it count as unused).
  static constexpr int kMostArguments = 256;

  void Mark(int argument) {
    if (argument >= 1 && argument < kMostArguments) {
      taken_[argument / 8] = static_cast<std::uint8_t>(taken_[argument / 8] | 1u << (argument % 8));
    }
  }

  // An option `name` as "name=value" or "name" with the value in the next argument:
  // its value read by `read`. False for an argument that is no such option.
  bool Take(std::string_view text, std::string_view name, int& i, int count,
            void (CheckerOptions::*read)(std::string_view)) {
    if (!text.starts_with(name)) return false;
    std::string_view rest = text.substr(name.size());
    if (!rest.empty() && rest[0] != '=') return false;
    Mark(i);
    if (rest.empty()) {
      if (i < count) {
        Mark(i + 1);
        PathText value = Argument(++i);
        (this->*read)(value.view());
      } else {
        (this->*read)({});
      }
      return true;
    }
    (this->*read)(rest.substr(1));
    return true;
  }

  void ReadFormat(std::string_view value) {
    if (value == "text") {
      format = ReportKind::kText;
    } else if (value == "gcc") {
      format = ReportKind::kGcc;
    } else if (value == "json") {
      format = ReportKind::kJson;
    } else if (value == "sarif") {
      format = ReportKind::kSarif;
    } else {
      Note(value.empty() ? Fault::kNoFormat : Fault::kBadFormat, value);
    }
  }

  void ReadCodes(std::string_view value) {
    if (value.empty()) Note(Fault::kNoCodes, value);
    while (!value.empty()) {
      std::size_t comma = value.find(',');
      std::string_view name = value.substr(0, comma);
      value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
      FindingCode code = ParseFindingCode(name);
      if (code == FindingCode::kUnassigned) {
        Note(Fault::kBadCode, name);
        return;
      }
      ignored.Add(code);
    }
  }

  // The first fault is the one refused.
  void Note(Fault fault, std::string_view value) {
    if (fault_ != Fault::kNone) return;
    fault_ = fault;
    value_.Assign(value);
  }

  void Refuse(std::string_view before, std::string_view after, CheckSite site) {
    WriteText(gErrorChannel, before);
    WriteShownValue(value_.view());
    WriteText(gErrorChannel, after);
    WriteLineEnd(gErrorChannel);
    CheckIo(site);
  }

  CheckSite bad_format_;
  CheckSite bad_code_;
  Fault fault_ = Fault::kNone;
  PathText value_;
  std::uint8_t taken_[kMostArguments / 8] = {};
};

// The first block of a pipe, judged before it is read as lines (static storage: no
// heap, and too large for the stack of every host).
unsigned char gFirstBlock[kFirstBlockSize];

// The driver's own state for one run, made fresh by RunChecker.
struct CheckerRun {
  TextStream source;
  TextStream ahead;
};

}  // namespace

void RunChecker(const CheckerTool& checker, const CheckerSites& sites, std::string_view compiler,
                SourceLanguageCheck& language, const CompiledFileCheck& files) {
  const ToolDescription& tool = checker.description;
  CheckerRun run;
  CheckerOptions options({tool.unit, sites.bad_format}, {tool.unit, sites.bad_code});
  PathText name = RunPrologue(tool, options.file, &options);
  // Judged and then read through one handle: a FIFO is opened once, and what is read
  // is what was judged.
  FirstBlock first;
  first.bytes = gFirstBlock;
  SourceJudgement judgement = JudgeSource(run.source, name.view(), {tool.unit, sites.scan_open},
                                          {tool.unit, sites.scan_read}, &first);
  // A file on a disk is told by its content, read through the handle just judged: a
  // compiled file is checked as one or refused, a file that is no text refused; a pipe
  // is always a source.
  const FileCheckSites file_sites;
  bool compiled = false;
  if (!judgement.read_once) {
    FileKind kind = JudgeFileKindOf(run.source, tool.unit, file_sites);
    CheckSite refusal{tool.unit, file_sites.refusal};
    compiled = kind == files.own;
    if (!compiled && kind == FileKind::kRouteListing) {
      RefuseFileKind(name.view(), texts::kIsRouteListing, files.knows, files.use_other, refusal);
    }
    if (!compiled && kind == FileKind::kAliasTable) {
      RefuseFileKind(name.view(), texts::kIsAliasTable, files.knows, files.use_other, refusal);
    }
    if (kind == FileKind::kBinary) {
      RefuseFileKind(name.view(), texts::kIsBinary, files.knows, {}, refusal);
    }
  }
  // The check into the report of the format asked for; the findings counted.
  auto check = [&](ReportSink& report) -> std::int64_t {
    if (compiled) {
      return files.check(tool.unit, run.source, name.view(), file_sites, report, options.ignored);
    }
    RewindText(run.source, judgement.bytes);
    if (first.read) ReadLeadFirst(run.source, first.bytes, first.count, first.ends);
    NoteLookAlikes(run.source);
    CheckIo({tool.unit, sites.open_source});
    StreamLineSource source(run.source, {{tool.unit, sites.at_end}, {tool.unit, sites.read_line}});
    source.SetEndMarkerSite({tool.unit, sites.end_marker});
    source.SetFirstBlock(judgement.first_block);
    StreamLineSource ahead(run.ahead,
                           {{tool.unit, sites.ahead_at_end}, {tool.unit, sites.ahead_read}});
    if (!judgement.read_once) {
      source.AllowAhead(&ahead, judgement.bytes, {tool.unit, sites.ahead_open},
                        {tool.unit, sites.ahead_close});
    }
    CheckOutcome outcome = CheckSource(source, language, report, compiler, options.ignored);
    CloseText(run.source);
    CheckIo({tool.unit, sites.close_source});
    return outcome.findings;
  };
  CheckSite report_site = {tool.unit, sites.report};
  CheckSite closing_site = {tool.unit, sites.closing_line};
  if (options.format == ReportKind::kJson || options.format == ReportKind::kSarif) {
    JsonReport report(gStandardOutput, name.view(), report_site,
                      options.format == ReportKind::kJson ? JsonFormat::kJson : JsonFormat::kSarif,
                      checker.name, checker.family);
    std::int64_t findings = check(report);
    StopProcess(report.Finish(findings, closing_site));
  }
  TextReportStyle style;
  style.value_label = texts::kValueNo;  // the route data file's values (routechk)
  if (options.format == ReportKind::kGcc) style.format = ReportFormat::kGcc;
  TextReport report(gStandardOutput, name.view(), report_site, style);
  std::int64_t findings = check(report);
  StopProcess(report.Finish(findings, closing_site));
}
