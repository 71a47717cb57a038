#include "checker/driver.h"

#include "frame/run.h"
#include "frame/source.h"

namespace {

// The driver's own state for one run, made fresh by RunChecker.
struct CheckerRun {
  TextStream source;
  ShortText line;
  LineFacts facts;
  std::int64_t line_number = 1;
};

}  // namespace

void RunChecker(const ToolDescription& tool, const CheckerSites& sites, std::string_view compiler,
                SourceLanguageCheck& language) {
  CheckerRun run;
  PathText name = RunPrologue(tool);
  // Judged and then read through one handle: a FIFO is opened once, and what is read
  // is what was judged.
  SourceJudgement judgement = JudgeSource(run.source, name.view(), {tool.unit, sites.scan_open},
                                          {tool.unit, sites.scan_read});
  RewindText(run.source, judgement.bytes);
  NoteLookAlikes(run.source);
  CheckIo({tool.unit, sites.open_source});
  StartReport(name.view(), {tool.unit, sites.report});
  language.Start(name.view(), judgement);
  bool noted = false;
  SourceFault fault;
  for (;;) {
    bool at_end = AtEndOfText(run.source);
    CheckIo({tool.unit, sites.at_end});
    // A source whose mark decides is known to be UTF-8 once its first bytes were read.
    if (!noted && ReadsUtf8(run.source)) {
      noted = true;
      NoteReadAsUtf8({tool.unit, sites.report});
    }
    if (at_end) break;
    ReadTextLine(run.source, run.line, run.facts);
    CheckIo({tool.unit, sites.read_line});
    while (TakeSourceFault(run.source, run.line_number, &fault)) CheckSourceFault(fault, compiler);
    CheckSourceText(run.line_number, run.line, run.facts, language.ReadExtent(run.line));
    language.CheckLine(run.line_number, run.line);
    ++run.line_number;
  }
  language.Finish();
  CheckEndMarker(run.source, run.line_number - 1, run.facts, {tool.unit, sites.end_marker});
  // Faults on no line the compiler reads: behind a 0x1A, or a character cut at the end.
  while (TakeSourceFault(run.source, INT64_MAX, &fault)) CheckSourceFault(fault, compiler);
  CloseText(run.source);
  CheckIo({tool.unit, sites.close_source});
  StopProcess(FinishReport({tool.unit, sites.closing_line}));
}
