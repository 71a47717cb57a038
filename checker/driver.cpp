#include "checker/driver.h"

#include "frame/run.h"

namespace {

// The driver's own state for one run, made fresh by RunChecker.
struct CheckerRun {
  TextStream source;
  ShortText line;
  LineFacts facts;
  std::int64_t line_number = 1;
};

}  // namespace

void RunChecker(const ToolDescription& tool, const CheckerSites& sites,
                SourceLanguageCheck& language) {
  CheckerRun run;
  PathText name = RunPrologue(tool);
  SourceEncoding encoding =
      ScanSourceEncoding(name.view(), {tool.unit, sites.scan_open}, {tool.unit, sites.scan_read},
                         {tool.unit, sites.scan_close});
  OpenTextForReading(run.source, name.view());
  CheckIo({tool.unit, sites.open_source});
  StartReport(name.view(), {tool.unit, sites.report});
  language.Start(name.view());
  for (;;) {
    bool at_end = AtEndOfText(run.source);
    CheckIo({tool.unit, sites.at_end});
    if (at_end) break;
    ReadTextLine(run.source, run.line, run.facts);
    CheckIo({tool.unit, sites.read_line});
    CheckSourceText(run.line_number, run.line, run.facts, encoding);
    language.CheckLine(run.line_number, run.line);
    ++run.line_number;
  }
  language.Finish();
  CheckEndMarker(run.source, run.line_number - 1, run.facts, {tool.unit, sites.end_marker});
  CloseText(run.source);
  CheckIo({tool.unit, sites.close_source});
  StopProcess(FinishReport({tool.unit, sites.closing_line}));
}
