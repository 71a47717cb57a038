#include "frame/words.h"

#include "common/host_name.h"
#include "common/texts.h"
#include "host/host.h"
#include "text/routines.h"
#include "text/short_string.h"

namespace {

enum class Refusal : std::uint8_t { kNone, kMissingInput, kMissingData, kOutputGiven };

constexpr std::size_t kMostNewOutputs = 4;

// Everything a run noted for its end; fixed size, made anew by ForgetWords.
struct NotedWords {
  Refusal refusal = Refusal::kNone;
  std::uint16_t error = 0;
  PathText name;  // the input (or the listing) as typed, or the output's name
  std::string_view options;
  std::string_view tool;
  std::string_view instead;
  std::string_view checker;  // empty: no checker's command to give
  PathText source;           // the checked source, or routelst's data file
  PathText new_outputs[kMostNewOutputs];
  std::size_t new_count = 0;
  bool asking = false;
  bool answered = false;
  bool input_ended = false;
  bool from_terminal = true;
  bool answer_empty = false;
};

NotedWords gNoted;

void EndLine(TextStream& channel) {
  WriteLineEnd(channel);
}

// The answers of the existence test that the words below explain: no such file (2,
// 3) and access denied (5: a directory, or a file that cannot be read).
bool Explained(std::uint16_t error) {
  return error == 2 || error == 3 || error == 5;
}

// "<name> というファイルはありません。", "<name> はディレクトリです。…" or
// "<name> は読み取れません。…": what the existence test of `name` met.
void SayWhatIsThere(TextStream& channel, std::string_view name, std::uint16_t error) {
  WriteHostText(channel, name);
  if (error == 2 || error == 3) {
    WriteText(channel, texts::kNoSuchFile);
  } else if (HostIsDirectory(HostName(name).bytes)) {
    WriteText(channel, texts::kIsDirectory);
  } else {
    WriteText(channel, texts::kCannotRead);
  }
  EndLine(channel);
}

}  // namespace

void ForgetWords() {
  gNoted = NotedWords{};
}

void NoteMissingInput(std::string_view name, std::uint16_t error, std::string_view options) {
  gNoted.refusal = Refusal::kMissingInput;
  gNoted.name.Assign(name);
  gNoted.error = error;
  gNoted.options = options;
}

void NoteMissingData(std::string_view listing, std::string_view data, std::uint16_t error) {
  gNoted.refusal = Refusal::kMissingData;
  gNoted.name.Assign(listing);
  gNoted.source.Assign(data);
  gNoted.error = error;
}

void NoteWriter(std::string_view tool, std::string_view instead) {
  gNoted.tool = tool;
  gNoted.instead = instead;
}

void NoteOutputGiven(std::string_view output) {
  if (gNoted.tool.empty()) return;
  gNoted.refusal = Refusal::kOutputGiven;
  // The name behind the directory, as DirectoryOf splits a path.
  gNoted.name.Assign(output.substr(DirectoryOf(output).size()));
}

void NoteChecker(std::string_view checker, std::string_view source) {
  gNoted.checker = checker;
  gNoted.source.Assign(source);
}

void NoteNewOutput(std::string_view path) {
  if (gNoted.new_count < kMostNewOutputs) gNoted.new_outputs[gNoted.new_count++].Assign(path);
}

bool IsNewOutput(std::string_view path) {
  for (std::size_t i = 0; i < gNoted.new_count; ++i) {
    if (gNoted.new_outputs[i].view() == path) return true;
  }
  return false;
}

void NoteAsking(bool asking) {
  gNoted.asking = asking;
}

bool AskingNow() {
  return gNoted.asking;
}

void NoteAnswer(std::string_view answer, bool input_ended, bool from_terminal) {
  gNoted.answered = true;
  gNoted.answer_empty = answer.empty();
  gNoted.input_ended = input_ended;
  gNoted.from_terminal = from_terminal;
}

bool SayRefusal(TextStream& channel) {
  switch (gNoted.refusal) {
    case Refusal::kMissingInput:
      if (!Explained(gNoted.error)) break;
      SayWhatIsThere(channel, gNoted.name.view(), gNoted.error);
      if ((gNoted.error == 2 || gNoted.error == 3) && !gNoted.name.empty() &&
          gNoted.name.view()[0] == '-' && !gNoted.options.empty()) {
        WriteText(channel, gNoted.options);
        EndLine(channel);
      }
      return true;
    case Refusal::kMissingData:
      if (!Explained(gNoted.error)) break;
      if (gNoted.error != 2 && gNoted.error != 3) {
        SayWhatIsThere(channel, gNoted.source.view(), gNoted.error);
        return true;
      }
      WriteText(channel, texts::kDataBeside);
      WriteHostText(channel, gNoted.name.view());
      WriteText(channel, texts::kDataBesideEnd);
      EndLine(channel);
      return true;
    case Refusal::kOutputGiven:
      WriteHostText(channel, gNoted.name.view());
      WriteText(channel, texts::kWrittenBy);
      WriteText(channel, gNoted.tool);
      WriteText(channel, texts::kWrittenByEnd);
      WriteText(channel, gNoted.instead);
      EndLine(channel);
      return true;
    case Refusal::kNone:
      break;
  }
  if (gNoted.checker.empty()) return false;
  SayComplete(channel);
  return true;
}

void SayDeclined(TextStream& channel) {
  // The prompt ends without a line end; only an answer typed on the terminal (and
  // echoed there with its Enter) has ended that line.
  if (gNoted.answered && (!gNoted.from_terminal || gNoted.input_ended)) EndLine(channel);
  if (gNoted.answered) {
    WriteText(channel,
              gNoted.input_ended && gNoted.answer_empty ? texts::kNoAnswer : texts::kOnlyYes);
    EndLine(channel);
  }
  WriteText(channel, texts::kDeclined);
  EndLine(channel);
}

void SayBreak(TextStream& channel) {
  // Behind the prompt (and the ^C the terminal shows), on a line of its own.
  EndLine(channel);
  WriteText(channel, texts::kBrokenAtQuestion);
  EndLine(channel);
}

void SayComplete(TextStream& channel) {
  if (gNoted.checker.empty()) return;
  WriteText(channel, texts::kReasonsWith);
  WriteText(channel, gNoted.checker);
  WriteText(channel, " ");
  WriteHostText(channel, gNoted.source.view());
  WriteText(channel, texts::kReasonsWithEnd);
  EndLine(channel);
}
