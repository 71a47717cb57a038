#include "frame/prologue.h"

#include "common/errors.h"
#include "common/texts.h"
#include "frame/units.h"
#include "frame/words.h"
#include "host/host.h"

void ToolMain(int argc, char** argv, void (*run)()) {
  StartTool(argc, argv);
  OpenErrorChannel();
  run();
  // Every tool's run ends the process itself; one that returned would end complete.
  StopProcess(kExitComplete);
}

void OpenErrorChannel() {
  OpenStandardText(gErrorChannel, 2, true, Delivery::kImmediate);
  CheckIo(Shared(SharedSite::kErrorChannel));
}

void WriteBanner(std::string_view title, std::string_view version, CheckSite first) {
  WriteErrorLine(title, std::string_view(), first);
  // The second line gets the next site, so a report tells which of the two failed.
  WriteErrorLine(version, texts::kMakerNotice,
                 {first.unit, static_cast<std::uint16_t>(first.site + 1)});
}

void AnswerHelpOrVersion(const ToolDescription& tool) {
  PathText first = Argument(1);
  bool version_asked = first.view() == "--version";
  bool help_asked = first.view() == "--help" || first.view() == "-h" ||
                    (first.view() == "/?" && HostTakesSlashHelp());
  if (!version_asked && !help_asked) return;
  if (version_asked) {
    WriteText(gStandardOutput, ToolNameOf(tool.unit));
    WriteText(gStandardOutput, texts::kVersionLines);
  } else if (HostReaderIsJapanese()) {
    WriteText(gStandardOutput, tool.title);
    WriteLineEnd(gStandardOutput);
    WriteText(gStandardOutput, tool.version);
    WriteText(gStandardOutput, texts::kMakerNotice);
    WriteLineEnd(gStandardOutput);
    WriteLineEnd(gStandardOutput);
    WriteText(gStandardOutput, tool.usage);
  } else {
    WriteText(gStandardOutput, ToolNameOf(tool.unit));
    WriteText(gStandardOutput, texts::kVersionLines.substr(0, texts::kVersionLines.find('\r')));
    WriteLineEnd(gStandardOutput);
    WriteLineEnd(gStandardOutput);
    WriteText(gStandardOutput, tool.usage_english);
  }
  FinishWrite(gStandardOutput);
  CheckIo(Shared(SharedSite::kHelpOrVersion));
  StopProcess(kExitComplete);
}

void WriteErrorLine(std::string_view first, std::string_view second, CheckSite site) {
  WriteText(gErrorChannel, first);
  WriteText(gErrorChannel, second);
  WriteLineEnd(gErrorChannel);
  CheckIo(site);
}

void WriteHostErrorLine(std::string_view host_text, std::string_view second, CheckSite site) {
  WriteHostText(gErrorChannel, host_text);
  WriteText(gErrorChannel, second);
  WriteLineEnd(gErrorChannel);
  CheckIo(site);
}

bool FileExists(std::string_view path, std::uint16_t* error_out) {
  std::uint16_t error = ProbeFile(path);
  StopIfHalted();
  if (error_out != nullptr) *error_out = error;
  // A file another run holds is there: calling it missing would be false.
  if (error == kErrorSharingViolation)
    RuntimeErrorStopForTest(error, Shared(SharedSite::kExistenceTest), path);
  return error == 0;
}

bool SameFile(std::string_view first, std::string_view second) {
  bool same = false;
  HostError error = TestSameFile(first, second, &same);
  StopIfHalted();
  if (error != kHostOk)
    RuntimeErrorStopForTest(error, Shared(SharedSite::kSameFileTest), first, second);
  return same;
}

bool OutputExists(std::string_view path) {
  // Only "no such file" is absence. Any other failure of the test could hide a file
  // that the creation would then empty unasked: the run stops first.
  HostKind kind = HostKind::kDisk;
  std::uint16_t error = ProbeFile(path, &kind);
  StopIfHalted();
  if (error != 0 && error != kErrorFileNotFound) {
    RuntimeErrorStopForTest(error, Shared(SharedSite::kOutputTest), path);
  }
  // A FIFO would wait for a reader, a socket or a disk device take bytes meant for a
  // file: none is written. A character device (the null device) takes them harmlessly.
  if (error == 0 && (kind == HostKind::kPipe || kind == HostKind::kOther)) {
    WriteHostErrorLine(path, texts::kNotAFileToWrite, Shared(SharedSite::kNotAFile));
    StopProcess(1);
  }
  return error == 0;
}

void ConfirmOverwrite(std::string_view path) {
  ConfirmOverwrite(path, OutputExists(path));
}

void ConfirmOverwrite(std::string_view path, bool exists) {
  if (!exists) {
    NoteNewOutput(path);
    WriteHostText(gErrorChannel, path);
    WriteText(gErrorChannel, texts::kCreatedNew);
    WriteLineEnd(gErrorChannel);
    CheckIo(Shared(SharedSite::kCreatedNew));
    return;
  }
  WriteHostText(gErrorChannel, path);
  WriteText(gErrorChannel, texts::kAlreadyExists);
  WriteText(gErrorChannel, texts::kOverwritePrompt);
  if (YesOptionGiven()) {
    // The answer the option gives stands behind the question, so a log shows both.
    WriteText(gErrorChannel, "y");
    WriteLineEnd(gErrorChannel);
    CheckIo(Shared(SharedSite::kOverwritePrompt));
    return;
  }
  FinishWrite(gErrorChannel);
  // From the moment the prompt is out, a Ctrl-C is one at the question, even one that
  // the check of the prompt's delivery is the first to see.
  NoteAsking(true);
  CheckIo(Shared(SharedSite::kOverwritePrompt));
  ShortText answer;
  ReadTextLine(gStandardInput, answer);
  CheckIo(Shared(SharedSite::kOverwriteAnswer));
  NoteAsking(false);
  if (answer.view() == "Y" || answer.view() == "y") return;
  NoteAnswer(answer.view(), gStandardInput.ended && gStandardInput.position >= gStandardInput.count,
             HostIsTerminal(gStandardInput.handle));
  StopDeclined();
}
