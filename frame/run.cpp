#include "frame/run.h"

#include <cstring>

#include "common/bytes.h"
#include "common/encoding_setting.h"
#include "common/errors.h"
#include "common/outputs.h"
#include "common/request_log.h"

namespace {

// Where the end sequence checks the last delivery of standard output, and the emptying
// of outputs a complete run opened and never used.
constexpr CheckSite kSiteFinalDelivery = {1, 5};
constexpr CheckSite kSiteFinalEmptying = {1, 9};

void WriteReport(std::uint16_t error, CheckSite site) {
  char line[33];
  std::memcpy(line, "Runtime error ", 14);
  unsigned number = error & 0xFF;
  line[14] = static_cast<char>('0' + number / 100);
  line[15] = static_cast<char>('0' + number / 10 % 10);
  line[16] = static_cast<char>('0' + number % 10);
  std::memcpy(line + 17, " at ", 4);
  for (int i = 0; i < 4; ++i) line[21 + i] = HexDigit(site.unit >> (12 - 4 * i));
  line[25] = ':';
  for (int i = 0; i < 4; ++i) line[26 + i] = HexDigit(site.site >> (12 - 4 * i));
  line[30] = '.';
  line[31] = '\r';
  line[32] = '\n';
  std::uint32_t done = 0;
  // The log is empty here (the end sequence played it); the report is a request of its own.
  request_log::Direct();
  HostWrite(HostStandardHandle(1), line, sizeof line, &done);
}

[[noreturn]] void EndSequence(int code, bool report, std::uint16_t error, CheckSite site);

// The end a pending halt demands. The halt is taken off first, so that the end
// sequence it starts delivers what standard output holds.
[[noreturn]] void EndForHalt() {
  IoStatus& status = Layer().status;
  Halt halt = status.halt;
  status.halt = Halt::kNone;
  switch (halt) {
    case Halt::kReaderGone:
      HostEndForReaderGone();
    case Halt::kStop:
      EndSequence(status.error & 0xFF, true, status.error, status.stop_site);
    case Halt::kBreak:
    case Halt::kNone:
      break;
  }
  EndSequence(kExitBreak, false, 0, {});
}

[[noreturn]] void EndSequence(int code, bool report, std::uint16_t error, CheckSite site) {
  IoStatus& status = Layer().status;
  // What the log still holds goes out first; a request in it that failed ends the run
  // where the model ended it, before this end.
  if (Note(request_log::Play())) EndForHalt();
  status.ending = true;
  // A complete run empties what it opened even where it wrote nothing (and a failure
  // there is no success); any other end leaves outputs it never reached as they were.
  if (code == kExitComplete && !report) {
    EmptyAwaitingOutputs();
    StopIfHalted();
    if (status.error != 0) {
      report = true;
      error = status.error;
      site = kSiteFinalEmptying;
      code = error & 0xFF;
    }
  }
  ForgetAllAwaiting();
  status.error = 0;
  CloseText(gStandardInput);
  StopIfHalted();
  status.error = 0;
  // A tool may have closed standard output itself to check its last delivery.
  if (gStandardOutput.state != StreamState::kClosed) CloseText(gStandardOutput);
  StopIfHalted();
  // A break while the rest of standard output was delivered cut it: no success.
  if (status.broken_while_ending && !report) code = kExitBreak;
  // A run that went to its end (exit code 0, or a tool's own code for a complete run
  // with findings) whose last output did not arrive (a full disk) is no success: it
  // ends as a run-time error instead. A refusal (1) and a break (255) keep their codes.
  if (code != kExitRefusal && code != kExitBreak && !report && status.error != 0) {
    report = true;
    error = status.error;
    site = kSiteFinalDelivery;
    code = error & 0xFF;
  }
  status.error = 0;
  if (report) WriteReport(error, site);
  HostExit(code);
}

}  // namespace

void StopIfHalted() {
  if (Halted()) EndForHalt();
}

void StartTool(int argc, char** argv) {
  StartLayerRun();
  HostStart(argc, argv);
  ReadEncodingSetting();
  OpenStandardText(gStandardInput, 0, false, Delivery::kByDevice);
  OpenStandardText(gStandardOutput, 1, true, Delivery::kByDevice);
}

void CheckIo(CheckSite site) {
  StopIfHalted();
  request_log::Checked(site.unit, site.site);
  if (Layer().status.error != 0) RuntimeErrorStop(Layer().status.error, site);
}

void StopProcess(int code) {
  StopIfHalted();
  EndSequence(code, false, 0, {});
}

void RuntimeErrorStop(std::uint16_t error, CheckSite site) {
  StopIfHalted();
  EndSequence(error & 0xFF, true, error, site);
}
