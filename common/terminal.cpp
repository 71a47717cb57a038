#include "common/terminal.h"

#include "text/bytes.h"
#include "text/utf8.h"

namespace {

// The end of the run of bytes of one origin and one field that starts at `from`.
std::uint32_t RunEnd(const std::uint8_t* host_bits, const std::uint8_t* field_ends,
                     std::uint32_t from, std::uint32_t count) {
  bool host = IsHostByte(host_bits, from);
  std::uint32_t end = from + 1;
  while (end < count && !IsFieldEnd(field_ends, end - 1) && IsHostByte(host_bits, end) == host) {
    ++end;
  }
  return end;
}

// True when the run bytes[from..end) ends in a lead byte of a character that the
// next delivery may finish: of Shift-JIS text, or of host text in a double-byte code
// page. A run that ends before the end of the buffer is followed by text of the other
// origin or of another field, which never finishes its character.
bool EndsInLead(const unsigned char* bytes, std::uint32_t from, std::uint32_t end, bool host) {
  std::uint32_t i = from;
  while (i < end) {
    bool lead = host ? HostIsLeadByte(bytes[i]) : IsShiftJisLeadByte(bytes[i]);
    if (lead && i + 1 == end) return true;
    i += lead ? 2 : 1;
  }
  return false;
}

// The count of bytes to convert now, and in `*held` the one held back, if any.
std::uint32_t Convertible(const unsigned char* bytes, const std::uint8_t* host_bits,
                          const std::uint8_t* field_ends, std::uint32_t count, bool hold_back,
                          std::uint32_t* held) {
  *held = 0;
  if (!hold_back || count == 0 || IsFieldEnd(field_ends, count - 1)) return count;
  std::uint32_t from = 0;
  while (RunEnd(host_bits, field_ends, from, count) < count) {
    from = RunEnd(host_bits, field_ends, from, count);
  }
  if (EndsInLead(bytes, from, count, IsHostByte(host_bits, from))) *held = 1;
  return count - *held;
}

}  // namespace

std::uint32_t ConvertForUtf8(const unsigned char* bytes, const std::uint8_t* host_bits,
                             const std::uint8_t* field_ends, std::uint32_t count, bool hold_back,
                             unsigned char* out, std::uint32_t* held) {
  std::uint32_t end = Convertible(bytes, host_bits, field_ends, count, hold_back, held);
  std::uint32_t n = 0;
  std::uint32_t i = 0;
  while (i < end) {
    std::uint32_t run_end = RunEnd(host_bits, field_ends, i, end);
    if (IsHostByte(host_bits, i)) {
      n += HostTextToUtf8(bytes + i, run_end - i, out + n);
      i = run_end;
      continue;
    }
    while (i < run_end) {
      std::uint32_t used = 1;
      n += EncodeUtf8(DecodeCp932(bytes + i, run_end - i, &used), out + n);
      i += used;
    }
  }
  return n;
}

std::uint32_t ConvertForConsole(const unsigned char* bytes, const std::uint8_t* host_bits,
                                const std::uint8_t* field_ends, std::uint32_t count, bool hold_back,
                                char16_t* out, std::uint32_t* held) {
  std::uint32_t end = Convertible(bytes, host_bits, field_ends, count, hold_back, held);
  std::uint32_t n = 0;
  std::uint32_t i = 0;
  while (i < end) {
    std::uint32_t run_end = RunEnd(host_bits, field_ends, i, end);
    if (IsHostByte(host_bits, i)) {
      n += HostTextToUtf16(bytes + i, run_end - i, out + n);
      i = run_end;
      continue;
    }
    while (i < run_end) {
      std::uint32_t used = 1;
      out[n++] = static_cast<char16_t>(DecodeCp932(bytes + i, run_end - i, &used));
      i += used;
    }
  }
  return n;
}
