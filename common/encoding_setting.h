// The family's one setting of the text encoding, the environment variable
// TEVO_ENCODING, read once when a run starts: unset (or empty), UTF-8 (also UTF8) or
// Shift_JIS (also Shift-JIS, SJIS, CP932, Windows-31J, MS932), in any case of letters;
// any other value is kInvalid, which the prologue refuses.
#pragma once

#include <cstdint>
#include <string_view>

enum class EncodingSetting : std::uint8_t { kUnset, kUtf8, kShiftJis, kInvalid };

// Reads TEVO_ENCODING from the host; the tool frame calls it when a run starts.
void ReadEncodingSetting();
// The setting read when the run started.
EncodingSetting CurrentEncodingSetting();
// The value as set (its first 64 bytes), for the message that refuses it.
std::string_view EncodingSettingValue();
