#include "frame/tool.h"

#include "common/encoding_setting.h"
#include "common/io.h"
#include "common/routines.h"
#include "common/texts.h"
#include "frame/prologue.h"
#include "frame/run.h"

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

PathText RunPrologue(const ToolDescription& tool) {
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
  if (ArgumentCount() < 1) Refuse(tool.no_argument, {}, {tool.unit, tool.sites.no_argument});
  PathText name = Argument(1);
  if (!FileExists(name.view()))
    Refuse(tool.not_found, name.view(), {tool.unit, tool.sites.not_found});
  return name;
}
