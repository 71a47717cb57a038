#include "frame/tool.h"

#include "common/encoding_setting.h"
#include "common/io.h"
#include "common/texts.h"
#include "frame/prologue.h"
#include "frame/run.h"
#include "frame/units.h"
#include "frame/words.h"
#include "host/host.h"
#include "text/bytes.h"
#include "text/routines.h"

namespace {

[[noreturn]] void Refuse(const ToolRefusal& refusal, std::string_view name, CheckSite site) {
  if (refusal.name_first) {
    WriteHostErrorLine(name, refusal.second, site);
  } else {
    WriteErrorLine(refusal.first, refusal.second, site);
  }
  StopProcess(1);
}

// Where the refusal of a bad encoding setting is checked: a site of the shared
// routines, the same for every tool.
constexpr CheckSite kSiteBadSetting = Shared(SharedSite::kBadSetting);

// The most bytes of a refused setting shown; a longer value is cut and marked.
constexpr std::size_t kMostShown = 32;

}  // namespace

// `value` (host bytes: the environment, an argument) as a message may show it: a control byte
// as <XX>, never sent to the terminal as it is, and a value longer than kMostShown
// cut there, at the start of a character, with "…" behind it.
void WriteShownValue(std::string_view value) {
  std::size_t end = value.size();
  bool cut = end > kMostShown;
  if (cut) {
    end = kMostShown;
    // The host's text is UTF-8 (POSIX) or ASCII (Windows): a cut never splits a character.
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
  }
  std::size_t from = 0;
  for (std::size_t i = 0; i < end; ++i) {
    unsigned char byte = static_cast<unsigned char>(value[i]);
    if (byte >= 0x20 && byte != 0x7F) continue;
    WriteHostText(gErrorChannel, value.substr(from, i - from));
    char shown[4] = {'<', HexDigit(byte >> 4), HexDigit(byte), '>'};
    WriteText(gErrorChannel, std::string_view(shown, 4));
    from = i + 1;
  }
  WriteHostText(gErrorChannel, value.substr(from, end - from));
  if (cut) WriteText(gErrorChannel, texts::kCutMark);
}

namespace {

// Where the line naming the unused arguments is checked (a terminal only).
constexpr CheckSite kSiteUnusedArguments = Shared(SharedSite::kUnusedArguments);

// "2 つ目以降の引数（…）は使いません。" where the error channel is a terminal and
// arguments were given that the tool does not use: neither the file (number `file`)
// nor one its options take.
void SayUnusedArguments(int file, const OptionRefusals* options) {
  std::uint16_t count = ArgumentCount();
  auto unused = [&](int i) { return i != file && (options == nullptr || !options->UsesArgument(i)); };
  int first = 0;
  for (int i = 1; i <= count && first == 0; ++i) {
    if (unused(i)) first = i;
  }
  if (first == 0 || !HostIsTerminal(gErrorChannel.handle)) return;
  WriteText(gErrorChannel, texts::kUnusedArguments);
  for (int i = first; i <= count; ++i) {
    if (!unused(i)) continue;
    if (i > first) WriteText(gErrorChannel, texts::kUnusedSeparator);
    WriteHostText(gErrorChannel, Argument(i).view());
  }
  WriteText(gErrorChannel, texts::kUnusedArgumentsEnd);
  WriteLineEnd(gErrorChannel);
  CheckIo(kSiteUnusedArguments);
}

}  // namespace

PathText RunPrologue(const ToolDescription& tool, int argument, OptionRefusals* options) {
  NameTool(tool.unit);
  if (tool.takes_yes) TakeYesOption();
  AnswerHelpOrVersion(tool);
  WriteBanner(tool.title, tool.version, {tool.unit, tool.sites.banner});
  if (CurrentEncodingSetting() == EncodingSetting::kInvalid) {
    WriteText(gErrorChannel, texts::kBadEncoding);
    WriteShownValue(EncodingSettingValue());
    WriteText(gErrorChannel, texts::kBadEncodingEnd);
    WriteLineEnd(gErrorChannel);
    CheckIo(kSiteBadSetting);
    StopProcess(1);
  }
  if (options != nullptr) options->RefuseBadOptions();
  if (argument < 1 || ArgumentCount() < argument) {
    Refuse(tool.no_argument, {}, {tool.unit, tool.sites.no_argument});
  }
  PathText name = Argument(argument);
  std::uint16_t error = 0;
  if (!FileExists(name.view(), &error)) {
    std::string_view words = options != nullptr ? options->OptionsText()
                             : tool.takes_yes   ? texts::kOptionsWithYes
                                                : texts::kOptions;
    NoteMissingInput(name.view(), error, words);
    Refuse(tool.not_found, name.view(), {tool.unit, tool.sites.not_found});
  }
  SayUnusedArguments(argument, options);
  return name;
}

ConfirmedOutputs ConfirmOutputs(std::initializer_list<std::string_view> outputs,
                                CheckSite same_outputs) {
  // Two names of one file: the second creation would meet the first one's hold (32),
  // after the first was created or emptied.
  for (auto later = outputs.begin(); later != outputs.end(); ++later) {
    for (auto earlier = outputs.begin(); earlier != later; ++earlier) {
      if (!SameFile(*earlier, *later)) continue;
      WriteHostText(gErrorChannel, *later);
      WriteText(gErrorChannel, texts::kIsSameFileAs);
      WriteHostText(gErrorChannel, *earlier);
      WriteText(gErrorChannel, texts::kSameFileEnd);
      WriteLineEnd(gErrorChannel);
      CheckIo(same_outputs);
      StopProcess(1);
    }
  }
  bool exists[kMostOutputs] = {};
  std::size_t i = 0;
  for (std::string_view output : outputs) {
    if (i < kMostOutputs) exists[i++] = OutputExists(output);
  }
  ConfirmedOutputs confirmed;
  i = 0;
  for (std::string_view output : outputs) {
    bool found = i < kMostOutputs ? exists[i] : OutputExists(output);
    ConfirmOverwrite(output, found);
    if (i < kMostOutputs) confirmed.fresh[i] = !found;
    ++i;
  }
  return confirmed;
}
