#include "frame/tool.h"

#include "common/encoding_setting.h"
#include "common/io.h"
#include "common/texts.h"
#include "frame/prologue.h"
#include "frame/run.h"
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
constexpr CheckSite kSiteBadSetting = {1, 11};

}  // namespace

PathText RunPrologue(const ToolDescription& tool, int argument, OptionRefusals* options) {
  NameTool(tool.unit);
  AnswerHelpOrVersion(tool.title, tool.version, tool.usage);
  WriteBanner(tool.title, tool.version, {tool.unit, tool.sites.banner});
  if (CurrentEncodingSetting() == EncodingSetting::kInvalid) {
    WriteText(gErrorChannel, texts::kBadEncoding);
    WriteHostText(gErrorChannel, EncodingSettingValue());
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
  if (!FileExists(name.view()))
    Refuse(tool.not_found, name.view(), {tool.unit, tool.sites.not_found});
  return name;
}

void ConfirmOutputs(std::initializer_list<std::string_view> outputs, CheckSite same_outputs) {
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
  constexpr std::size_t kMostOutputs = 4;
  bool exists[kMostOutputs] = {};
  std::size_t i = 0;
  for (std::string_view output : outputs) {
    if (i < kMostOutputs) exists[i++] = OutputExists(output);
  }
  i = 0;
  for (std::string_view output : outputs) {
    ConfirmOverwrite(output, i < kMostOutputs ? exists[i] : OutputExists(output));
    ++i;
  }
}
