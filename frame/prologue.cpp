#include "frame/prologue.h"

#include "common/errors.h"
#include "host/host.h"
#include "common/texts.h"

namespace {

constexpr std::uint16_t kUnit = 1;

}  // namespace

void OpenErrorChannel() {
  OpenStandardText(gErrorChannel, 2, true, Delivery::kImmediate);
  CheckIo({kUnit, 1});
}

void WriteBanner(std::string_view title, std::string_view version, CheckSite first) {
  WriteErrorLine(title, std::string_view(), first);
  WriteErrorLine(version, texts::kMakerNotice,
                 {first.unit, static_cast<std::uint16_t>(first.site + 1)});
}

void AnswerHelpOrVersion(std::string_view title, std::string_view version, std::string_view usage) {
  PathText first = Argument(1);
  bool version_asked = first.view() == "--version";
  bool help_asked = first.view() == "--help" || first.view() == "-h" ||
                    (first.view() == "/?" && HostTakesSlashHelp());
  if (!version_asked && !help_asked) return;
  WriteText(gStandardOutput, title);
  WriteLineEnd(gStandardOutput);
  WriteText(gStandardOutput, version);
  WriteText(gStandardOutput, texts::kMakerNotice);
  WriteLineEnd(gStandardOutput);
  if (help_asked) {
    WriteLineEnd(gStandardOutput);
    WriteText(gStandardOutput, usage);
    FinishWrite(gStandardOutput);
  }
  CheckIo({kUnit, 10});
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

bool FileExists(std::string_view path) {
  std::uint16_t error = ProbeFile(path);
  StopIfHalted();
  // A file another run holds is there: calling it missing would be false.
  if (error == kErrorSharingViolation) RuntimeErrorStopForTest(error, {kUnit, 7}, path);
  return error == 0;
}

bool SameFile(std::string_view first, std::string_view second) {
  bool same = false;
  HostError error = TestSameFile(first, second, &same);
  StopIfHalted();
  if (error != kHostOk) RuntimeErrorStopForTest(error, {kUnit, 8}, first, second);
  return same;
}

bool OutputExists(std::string_view path) {
  // Only "no such file" is absence. Any other failure of the test could hide a file
  // that the creation would then empty unasked: the run stops first.
  HostKind kind = HostKind::kDisk;
  std::uint16_t error = ProbeFile(path, &kind);
  StopIfHalted();
  if (error != 0 && error != kErrorFileNotFound) RuntimeErrorStopForTest(error, {kUnit, 6}, path);
  // A FIFO would wait for a reader, a socket or a disk device take bytes meant for a
  // file: none is written. A character device (the null device) takes them harmlessly.
  if (error == 0 && (kind == HostKind::kPipe || kind == HostKind::kOther)) {
    WriteHostErrorLine(path, texts::kNotAFileToWrite, {kUnit, 12});
    StopProcess(1);
  }
  return error == 0;
}

void ConfirmOverwrite(std::string_view path) {
  ConfirmOverwrite(path, OutputExists(path));
}

void ConfirmOverwrite(std::string_view path, bool exists) {
  if (!exists) {
    WriteHostText(gErrorChannel, path);
    WriteText(gErrorChannel, texts::kCreatedNew);
    WriteLineEnd(gErrorChannel);
    CheckIo({kUnit, 2});
    return;
  }
  WriteHostText(gErrorChannel, path);
  WriteText(gErrorChannel, texts::kAlreadyExists);
  WriteText(gErrorChannel, texts::kOverwritePrompt);
  FinishWrite(gErrorChannel);
  CheckIo({kUnit, 3});
  ShortText answer;
  ReadTextLine(gStandardInput, answer);
  CheckIo({kUnit, 4});
  if (answer.view() == "Y" || answer.view() == "y") return;
  StopDeclined();
}
