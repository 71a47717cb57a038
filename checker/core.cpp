#include "checker/core.h"

#include "checker/source_check.h"
#include "text/line_reader.h"

CheckOutcome CheckSource(LineSource& source, SourceLanguageCheck& language, ReportSink& sink,
                         std::string_view compiler, const FindingCodeSet& ignored) {
  FindingWriter out(sink);
  out.Ignore(ignored);
  ShortText spill;
  LineFacts facts;
  std::int64_t number = 1;
  language.Start(source, out);
  bool utf8 = false;
  bool judged = !source.ShiftJisDeclared();
  FirstBlockJudgement block = source.FirstBlock();
  SourceFault fault;
  for (;;) {
    bool at_end = source.AtEnd();
    // A source whose mark decides is known to be UTF-8 once its first bytes were read,
    // by the first AtEnd; only a source read as UTF-8 has faults of its conversion.
    if (number == 1 && source.ReadsUtf8()) {
      utf8 = true;
      ReportReadAsUtf8(out);
    }
    if (at_end) break;
    // The line holds until the source is next asked, in the next turn's AtEnd.
    std::string_view line = source.Read(spill, facts);
    out.SetLine(line);
    while (utf8 && source.TakeFault(number, &fault)) {
      ReportSourceFault(out, fault, compiler);
      if (block == FirstBlockJudgement::kUtf8) ReportFirstBlockBroken(out, fault, block);
    }
    std::size_t extent = language.ReadExtent(line);
    std::size_t first_high = CheckSourceText(out, number, line, facts, extent);
    if (!utf8 && judged && CheckUtf8Line(out, number, line, extent, first_high, compiler) &&
        block == FirstBlockJudgement::kShiftJis) {
      ReportFirstBlockBroken(out, {Utf8Fault::kNone, number, 0, 0}, block);
    }
    language.CheckLine(number, line);
    ++number;
  }
  language.Finish();
  out.SetLine({});
  CheckEndMarker(out, source, number - 1, facts);
  // Faults on no line the compiler reads: behind a 0x1A, or a character cut at the end.
  while (source.TakeFault(INT64_MAX, &fault)) {
    ReportSourceFault(out, fault, compiler);
    if (block == FirstBlockJudgement::kUtf8) ReportFirstBlockBroken(out, fault, block);
  }
  return {out.findings()};
}
