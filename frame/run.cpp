#include "frame/run.h"

#include <cstring>

#include "common/encoding_setting.h"
#include "common/errors.h"
#include "common/outputs.h"
#include "common/request_log.h"
#include "common/texts.h"
#include "frame/units.h"
#include "frame/words.h"
#include "text/bytes.h"
#include "text/numbers.h"

namespace {

// Where the end sequence checks the last delivery of standard output, and the emptying
// of outputs a complete run opened and never used.
constexpr CheckSite kSiteFinalDelivery = Shared(SharedSite::kFinalDelivery);
constexpr CheckSite kSiteFinalEmptying = Shared(SharedSite::kFinalEmptying);

// What the end says on a terminal behind everything else (see run.h).
enum class Said : std::uint8_t { kNothing, kStop, kRefusal, kDeclined, kBreak, kComplete };

// The failure a run-time error stop says in words: the request and its file.
struct Words {
  Request what = Request::kNone;
  std::string_view name;    // host bytes; empty when the file is not known
  std::string_view second;  // the other name of an identity test
  int standard = -1;        // 0, 1 or 2: the standard handle it went to
};

// The tool's unit, for its name in a refusal's hint (0 while none is named).
std::uint16_t gToolUnit = 0;

// The words for the pending failure of the layer, as its status records it.
Words WordsOfStatus() {
  const FailedRequest& failed = Layer().status.failed;
  Words words;
  words.what = failed.what;
  words.name = NameOf(failed.named);
  words.standard = failed.standard;
  return words;
}

struct Meaning {
  std::string_view meaning;  // empty: the number has none of its own
  std::string_view advice;
};

Meaning MeaningOf(unsigned number, Request what) {
  bool reading = what == Request::kOpen || what == Request::kRead || what == Request::kTest;
  switch (number) {
    case 2:
      return {texts::kMeaning2, texts::kAdviceName};
    case 3:
      return {texts::kMeaning3, texts::kAdviceName};
    case 4:
      return {texts::kMeaning4, texts::kAdviceTooMany};
    case 5:
      return {texts::kMeaning5, reading ? texts::kAdviceReadable : texts::kAdviceWritable};
    case 101:
      return {texts::kMeaning101, texts::kAdviceFull};
    case 6:
      return {texts::kMeaning6, texts::kAdviceHandle};
    case 12:
      return {texts::kMeaning12, texts::kAdviceKind};
    case 32:
      return {texts::kMeaning32, texts::kAdviceHeld};
    case 80:
      return {texts::kMeaning80, texts::kAdviceAppeared};
    case 100:
      return {texts::kMeaning100, texts::kAdviceShort};
    case 103:
      return {texts::kMeaning103, texts::kAdviceReport};
    case 104:
      return {texts::kMeaning104, texts::kAdviceReport};
    case 105:
      return {texts::kMeaning105, texts::kAdviceReport};
    case 162:
      return {texts::kMeaning162, texts::kAdviceDevice};
    default:
      return {};
  }
}

std::string_view VerbOf(Request what, bool two_names) {
  switch (what) {
    case Request::kOpen:
      return texts::kWordsOpen;
    case Request::kCreate:
    case Request::kWrite:
      return texts::kWordsWrite;
    case Request::kRead:
      return texts::kWordsRead;
    case Request::kClose:
      return texts::kWordsClose;
    case Request::kSeek:
      return texts::kWordsSeek;
    case Request::kEmpty:
      return texts::kWordsEmpty;
    case Request::kTest:
      return two_names ? texts::kWordsSameTest : texts::kWordsTest;
    case Request::kNone:
      break;
  }
  return texts::kWordsOther;
}

// "<file> <verb>（<number>: <meaning>）。<advice>", the words of a run-time error stop.
void SayFailure(std::uint16_t error, const Words& words) {
  if (!words.name.empty()) {
    WriteHostText(gErrorChannel, words.name);
    if (!words.second.empty()) {
      WriteText(gErrorChannel, " ");
      WriteText(gErrorChannel, texts::kAnd);
      WriteText(gErrorChannel, " ");
      WriteHostText(gErrorChannel, words.second);
    }
    WriteText(gErrorChannel, " ");
  } else if (words.standard == 0) {
    WriteText(gErrorChannel, texts::kWordsStandardInput);
  } else if (words.standard == 1) {
    WriteText(gErrorChannel, texts::kWordsStandardOutput);
  } else if (words.standard == 2) {
    WriteText(gErrorChannel, texts::kWordsErrorChannel);
  } else {
    WriteText(gErrorChannel, texts::kWordsSomeFile);
  }
  WriteText(gErrorChannel, VerbOf(words.what, !words.second.empty()));
  // The number as the report shows it.
  unsigned number = error & 0xFF;
  ShortText digits = FormatInteger(number, 0);
  Meaning meaning = MeaningOf(number, words.what);
  // A new file that cannot be made: its directory refuses it, there is no file yet.
  if (number == 5 && words.what == Request::kCreate && IsNewOutput(words.name)) {
    meaning.advice = texts::kAdviceDirectory;
  }
  if (meaning.meaning.empty()) {
    WriteText(gErrorChannel, texts::kWordsUnknownNumber);
    WriteText(gErrorChannel, digits.view());
  } else {
    WriteText(gErrorChannel, texts::kWordsNumberOpen);
    WriteText(gErrorChannel, digits.view());
    WriteText(gErrorChannel, ": ");
    WriteText(gErrorChannel, meaning.meaning);
  }
  WriteText(gErrorChannel, texts::kWordsNumberClose);
  WriteText(gErrorChannel, meaning.advice);
  // A full disk leaves the file it was writing cut short: said on a line of its own.
  if (number == 101 && (!words.name.empty() || words.standard == 1)) {
    WriteLineEnd(gErrorChannel);
    if (words.name.empty()) {
      WriteText(gErrorChannel, texts::kStandardOutputCutShort);
    } else {
      WriteHostText(gErrorChannel, words.name);
      WriteText(gErrorChannel, texts::kCutShort);
    }
  }
}

// The one line of words on a terminal error channel (see run.h); nothing anywhere else,
// and nothing where the channel is not open or has failed. A failure of this line
// changes nothing of the end: the process exits as it was going to.
void SayOnTerminal(Said said, std::uint16_t error, const Words& words) {
  if (said == Said::kNothing) return;
  TextStream& channel = gErrorChannel;
  if (channel.state != StreamState::kWriting || channel.failed || Pending()) return;
  if (!HostIsTerminal(channel.handle)) return;
  if (said == Said::kStop) {
    SayFailure(error, words);
  } else if (said == Said::kDeclined) {
    SayDeclined(channel);
    return;
  } else if (said == Said::kBreak) {
    SayBreak(channel);
    return;
  } else if (said == Said::kComplete) {
    SayComplete(channel);
    return;
  } else if (SayRefusal(channel)) {
    return;
  } else {
    std::string_view name = ToolNameOf(gToolUnit);
    if (name.empty()) return;
    WriteText(channel, texts::kHelpHint);
    WriteText(channel, name);
    WriteText(channel, texts::kHelpHintEnd);
  }
  WriteLineEnd(channel);
}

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
  request_log::Alone();
  request_log::WriteAlone(HostStandardHandle(1), line, sizeof line, &done);
}

[[noreturn]] void EndSequence(int code, bool report, std::uint16_t error, CheckSite site,
                              Words words = {}, bool declined = false);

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
      EndSequence(status.error & 0xFF, true, status.error, status.stop_site, WordsOfStatus());
    case Halt::kBreak:
    case Halt::kNone:
      break;
  }
  EndSequence(kExitBreak, false, 0, {});
}

[[noreturn]] void EndSequence(int code, bool report, std::uint16_t error, CheckSite site,
                              Words words, bool declined) {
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
      words = WordsOfStatus();
    }
  }
  DiscardAwaiting();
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
    words = WordsOfStatus();
  }
  status.error = 0;
  if (report) WriteReport(error, site);
  Said said = report                 ? Said::kStop
              : code == kExitBreak   ? (AskingNow() ? Said::kBreak : Said::kNothing)
              : code != kExitRefusal ? Said::kComplete
              : declined             ? Said::kDeclined
                                     : Said::kRefusal;
  SayOnTerminal(said, error, words);
  HostExit(code);
}

}  // namespace

void StopIfHalted() {
  if (Halted()) EndForHalt();
}

void StartTool(int argc, char** argv) {
  gToolUnit = 0;
  ForgetWords();
  ForgetYesOption();
  StartLayerRun();
  HostStart(argc, argv);
  ReadEncodingSetting();
  OpenStandardText(gStandardInput, 0, false, Delivery::kByDevice);
  OpenStandardText(gStandardOutput, 1, true, Delivery::kByDevice);
}

void NameTool(std::uint16_t unit) {
  gToolUnit = unit;
}

void StopProcess(int code) {
  StopIfHalted();
  EndSequence(code, false, 0, {});
}

void RuntimeErrorStop(std::uint16_t error, CheckSite site) {
  StopIfHalted();
  // The layer's pending failure is said with its request and file; any other number
  // the caller has is said without.
  Words words = error == Layer().status.error ? WordsOfStatus() : Words{};
  EndSequence(error & 0xFF, true, error, site, words);
}

void RuntimeErrorStopForTest(std::uint16_t error, CheckSite site, std::string_view name,
                             std::string_view second) {
  StopIfHalted();
  Words words;
  words.what = Request::kTest;
  words.name = name;
  words.second = second;
  // A test is not asked while a failure is pending: its number is the pending one.
  if (error == Layer().status.error) words = WordsOfStatus();
  EndSequence(error & 0xFF, true, error, site, words);
}

void StopDeclined() {
  StopIfHalted();
  EndSequence(kExitRefusal, false, 0, {}, {}, true);
}
