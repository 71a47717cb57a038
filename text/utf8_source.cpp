#include "text/utf8_source.h"

namespace {

// Keeps the first fault of each line for TakeSourceFault, and apart from it the first
// look-alike read on the line.
void RecordFault(SourceConversion& source) {
  const Utf8ToSjis& state = source.state;
  bool alike = state.fault == Utf8Fault::kLookAlike;
  for (int i = source.fault_count - 1; i >= 0 && source.faults[i].line == state.fault_line; --i) {
    if ((source.faults[i].fault == Utf8Fault::kLookAlike) == alike) return;
  }
  if (source.fault_count == kMostSourceFaults) {
    source.faults_lost = true;
    return;
  }
  source.faults[source.fault_count++] = {state.fault, state.fault_line, state.fault_point,
                                         state.fault_byte};
}

// Where a fault was met, the converted text has 〓 (0x81 0xAC) in its place.
std::uint32_t PutSubstitute(unsigned char* out) {
  out[0] = 0x81;
  out[1] = 0xAC;
  return 2;
}

}  // namespace

std::uint32_t DecodeSourceBytes(SourceConversion& source, unsigned char* out, std::uint32_t room,
                                bool* faulted) {
  Utf8ToSjis& state = source.state;
  std::uint32_t count = 0;
  *faulted = false;
  while (count + 2 <= room && source.raw_position < source.raw_count) {
    unsigned char byte = source.raw[source.raw_position++];
    count += static_cast<std::uint32_t>(ConvertUtf8ToSjis(state, &byte, 1, out + count));
    if (state.fault == Utf8Fault::kLookAlike) {
      // Read as the code it looks like, which is in the text: kept, and the fill ends.
      RecordFault(source);
      state.fault = Utf8Fault::kNone;
      *faulted = true;
      break;
    }
    if (state.fault != Utf8Fault::kNone) {
      RecordFault(source);
      count += PutSubstitute(out + count);
      bool broke = state.fault == Utf8Fault::kMalformed && state.carried > 0;
      state.fault = Utf8Fault::kNone;
      state.carried = 0;
      if (broke) --source.raw_position;
      *faulted = true;
      break;
    }
  }
  return count;
}

std::uint32_t FinishSourceBytes(SourceConversion& source, unsigned char* out) {
  if (FinishUtf8ToSjis(source.state)) return 0;
  RecordFault(source);
  return PutSubstitute(out);
}

bool TakeSourceFault(SourceConversion& source, std::int64_t up_to_line, SourceFault* fault) {
  if (source.fault_count == 0 || source.faults[0].line > up_to_line) return false;
  *fault = source.faults[0];
  for (int i = 1; i < source.fault_count; ++i) source.faults[i - 1] = source.faults[i];
  --source.fault_count;
  return true;
}
