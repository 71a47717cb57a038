#include "common/encoding_setting.h"

#include "host/host.h"

namespace {

constexpr std::uint32_t kValueCapacity = 64;

struct Setting {
  EncodingSetting setting = EncodingSetting::kUnset;
  char value[kValueCapacity] = {};
  std::uint32_t length = 0;
};
Setting gSetting;

// The spellings of each encoding that the usual tools take for it.
constexpr std::string_view kUtf8Names[] = {"UTF-8", "UTF8"};
constexpr std::string_view kShiftJisNames[] = {"Shift_JIS", "Shift-JIS",   "SJIS",
                                               "CP932",     "Windows-31J", "MS932"};

// True when `value` is `name` but for the case of its ASCII letters.
bool SameName(std::string_view value, std::string_view name) {
  // Equal sizes let one index serve both texts and refuse a prefix such as "UTF".
  if (value.size() != name.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char a = value[i];
    char b = name[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

void ReadEncodingSetting() {
  gSetting = Setting{};
  std::int32_t length = HostEnvironment("TEVO_ENCODING", gSetting.value, kValueCapacity);
  if (length <= 0) return;  // unset or empty
  gSetting.length = static_cast<std::uint32_t>(length) < kValueCapacity
                        ? static_cast<std::uint32_t>(length)
                        : kValueCapacity;
  // A value longer than what is kept is none of the names.
  std::string_view value = static_cast<std::uint32_t>(length) <= kValueCapacity
                               ? EncodingSettingValue()
                               : std::string_view();
  gSetting.setting = EncodingSetting::kInvalid;
  for (std::string_view name : kUtf8Names) {
    if (SameName(value, name)) gSetting.setting = EncodingSetting::kUtf8;
  }
  for (std::string_view name : kShiftJisNames) {
    if (SameName(value, name)) gSetting.setting = EncodingSetting::kShiftJis;
  }
}

EncodingSetting CurrentEncodingSetting() {
  return gSetting.setting;
}

std::string_view EncodingSettingValue() {
  // The view points into gSetting, which the next ReadEncodingSetting overwrites.
  return std::string_view(gSetting.value, gSetting.length);
}
