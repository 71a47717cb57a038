#include "checker/driver.h"

#include "checker/text_report.h"
#include "common/encoding_setting.h"
#include "common/io.h"
#include "frame/prologue.h"
#include "frame/run.h"
#include "frame/source.h"

namespace {

// A text stream as a line source, every step checked at its site. The reader ahead
// is a second stream on the same file, opened by the source itself where the file
// can be read again (a file on a disk), from the start and with the same encoding.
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
  void Read(ShortText& line, LineFacts& facts) override {
    ReadTextLine(stream_, line, facts);
    CheckIo(sites_.read);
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
  bool TakeFault(std::int64_t up_to_line, SourceFault* fault) override {
    return TakeSourceFault(stream_, up_to_line, fault);
  }
  LineSource* OpenAhead() override {
    if (ahead_ == nullptr) return nullptr;
    OpenTextForReading(ahead_->stream_, name_);
    SetSourceBytes(ahead_->stream_, bytes_);
    CheckIo(ahead_open_);
    return ahead_;
  }
  void CloseAhead() override {
    if (ahead_ == nullptr) return;
    CloseText(ahead_->stream_);
    CheckIo(ahead_close_);
  }

  // The file's name and encoding, for the reader ahead, and where it lives; without a
  // call, the source gives none (it is read once).
  void AllowAhead(StreamLineSource* ahead, std::string_view name, SourceBytes bytes, CheckSite open,
                  CheckSite close) {
    ahead_ = ahead;
    name_ = name;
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
  std::string_view name_;
  SourceBytes bytes_ = SourceBytes::kAsIs;
  CheckSite ahead_open_{1, 0};
  CheckSite ahead_close_{1, 0};
};

// The driver's own state for one run, made fresh by RunChecker.
struct CheckerRun {
  TextStream source;
  TextStream ahead;
};

}  // namespace

void RunChecker(const ToolDescription& tool, const CheckerSites& sites, std::string_view compiler,
                SourceLanguageCheck& language, const CompiledFileCheck& files) {
  CheckerRun run;
  PathText name = RunPrologue(tool);
  SourceJudgement judgement =
      JudgeSource(name.view(), {tool.unit, sites.scan_open}, {tool.unit, sites.scan_read},
                  {tool.unit, sites.scan_close});
  // A file on a disk is told by its content: a compiled file is checked as one or
  // refused, a file that is no text refused; a pipe is always a source.
  if (!judgement.read_once) {
    const FileCheckSites file_sites;
    FileKind kind = JudgeFileOnDisk(name.view(), tool.unit, file_sites);
    CheckSite refusal{tool.unit, file_sites.refusal};
    if (kind == files.own) files.check(tool.unit, name.view(), file_sites);
    if (kind == FileKind::kRouteListing) {
      RefuseFileKind(name.view(), texts::kIsRouteListing, files.knows, files.use_other, refusal);
    }
    if (kind == FileKind::kAliasTable) {
      RefuseFileKind(name.view(), texts::kIsAliasTable, files.knows, files.use_other, refusal);
    }
    if (kind == FileKind::kBinary) {
      RefuseFileKind(name.view(), texts::kIsBinary, files.knows, {}, refusal);
    }
  }
  OpenTextForReading(run.source, name.view());
  SetSourceBytes(run.source, judgement.bytes);
  CheckIo({tool.unit, sites.open_source});
  StreamLineSource source(run.source, {{tool.unit, sites.at_end}, {tool.unit, sites.read_line}});
  source.SetEndMarkerSite({tool.unit, sites.end_marker});
  StreamLineSource ahead(run.ahead,
                         {{tool.unit, sites.ahead_at_end}, {tool.unit, sites.ahead_read}});
  if (!judgement.read_once) {
    source.AllowAhead(&ahead, name.view(), judgement.bytes, {tool.unit, sites.ahead_open},
                      {tool.unit, sites.ahead_close});
  }
  TextReport report(gStandardOutput, name.view(), {tool.unit, sites.report});
  CheckOutcome outcome = CheckSource(source, language, report, compiler);
  CloseText(run.source);
  CheckIo({tool.unit, sites.close_source});
  StopProcess(report.Finish(outcome.findings, {tool.unit, sites.closing_line}));
}
