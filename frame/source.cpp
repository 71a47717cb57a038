#include "frame/source.h"

#include "common/encoding_setting.h"
#include "common/errors.h"
#include "common/io_status.h"
#include "common/terminal.h"
#include "common/texts.h"
#include "frame/prologue.h"
#include "frame/run.h"
#include "host/host.h"
#include "frame/words.h"
#include "text/bytes.h"
#include "text/numbers.h"

namespace {

// "文字 U+XXXX", with the character itself in 「」 behind "文字" where the stream can
// show it (never in the C locale, whose bytes stay as they were).
void WriteCharacterName(TextStream& stream, char32_t point) {
  WriteText(stream, texts::kCharacterWord);
  if (ShowsAnyCharacter(stream)) {
    unsigned char utf8[4];
    std::size_t size = EncodeUtf8(point, utf8);
    WriteText(stream, texts::kQuoteOpen);
    WriteHostText(stream, std::string_view(reinterpret_cast<const char*>(utf8), size));
    WriteText(stream, texts::kQuoteClose);
  }
  WriteText(stream, texts::kCodePointMark);
  char hex[6];
  WriteText(stream, std::string_view(hex, CodePointHex(point, hex)));
}

// What to do about a character without a Shift-JIS form: its usual stand-in where one
// is known (ReplacementCode), else any character Shift-JIS has.
void WriteReplaceAdvice(TextStream& stream, char32_t point) {
  std::uint16_t code = ReplacementCode(point);
  if (code == 0) {
    WriteText(stream, texts::kReplaceCharacter);
    return;
  }
  unsigned char bytes[2];
  char hex[4];
  std::size_t size = CodeBytes(code, bytes, hex);
  WriteText(stream, texts::kReplaceKnown);
  WriteText(stream, std::string_view(reinterpret_cast<const char*>(bytes), size));
  WriteText(stream, texts::kReplaceKnownCode);
  WriteText(stream, std::string_view(hex, 2 * size));
  WriteText(stream, texts::kReplaceKnownEnd);
}

}  // namespace

void WriteSourceFault(TextStream& stream, const SourceFault& fault) {
  char hex[8];
  switch (fault.fault) {
    case Utf8Fault::kNoShiftJis:
      WriteCharacterName(stream, fault.point);
      WriteText(stream, texts::kNoSjisCharEnd);
      break;
    case Utf8Fault::kMalformed:
      hex[0] = HexDigit(fault.byte >> 4);
      hex[1] = HexDigit(fault.byte);
      WriteText(stream, texts::kNotUtf8Byte);
      WriteText(stream, std::string_view(hex, 2));
      WriteText(stream, texts::kNotUtf8ByteEnd);
      break;
    case Utf8Fault::kCutAtEnd:
    case Utf8Fault::kNone:
    case Utf8Fault::kLookAlike:  // never taken by a compiler: no look-alike is noted
      WriteText(stream, texts::kUtf8CutAtEnd);
      break;
  }
}

SourceJudgement JudgeSource(TextStream& stream, std::string_view name, CheckSite open,
                            CheckSite read, FirstBlock* first) {
  SourceJudgement judgement;
  bool shift_jis = CurrentEncodingSetting() == EncodingSetting::kShiftJis;
  OpenTextForReading(stream, name);
  bool disk = IsDiskFile(stream);
  CheckIo(open);
  if (!disk && !shift_jis && first != nullptr) {
    judgement.read_once = true;
    first->read = true;
    first->count = 0;
    first->ends = false;
    while (first->count < kFirstBlockSize) {
      std::uint32_t room = kFirstBlockSize - first->count;
      std::uint32_t n = ReadBlockInto(stream, first->bytes + first->count,
                                      room < kSourceBlockSize ? room : kSourceBlockSize);
      CheckIo(read);
      if (n == 0) {
        first->ends = true;
        break;
      }
      first->count += n;
    }
    Utf8Detector detector;
    FeedUtf8Detector(detector, first->bytes, first->count);
    bool marked = detector.bom_matched == 3;
    // A sequence cut at the block's end may go on in the bytes behind it.
    bool valid = detector.valid && (detector.pending == 0 || !first->ends);
    bool utf8 = marked || (valid && detector.long_sequence);
    if (utf8) judgement.bytes = SourceBytes::kUtf8;
    if (!first->ends && !marked && valid) {
      judgement.first_block = utf8 ? FirstBlockJudgement::kUtf8 : FirstBlockJudgement::kShiftJis;
    }
  } else if (!disk) {
    judgement.read_once = true;
    if (!shift_jis) judgement.bytes = SourceBytes::kBomDecides;
  } else if (!shift_jis) {
    SourcePass pass;
    for (;;) {
      std::uint32_t n = ReadBlock(stream);
      CheckIo(read);
      if (n == 0) break;
      FeedSourcePass(pass, stream.buffer, n);
    }
    SourceVerdict verdict = FinishSourcePass(pass);
    if (verdict.kind != SourceEncodingKind::kShiftJis) {
      judgement.bytes = SourceBytes::kUtf8;
      judgement.fault = {verdict.fault, verdict.line, verdict.point, verdict.byte};
    }
  }
  return judgement;
}

PreparedSource PrepareSource(TextStream& source, std::string_view name,
                             std::initializer_list<std::string_view> outputs,
                             const SourceSites& sites) {
  // Writing an output that is the source itself would destroy the source unread.
  for (std::string_view output : outputs) {
    if (SameFile(name, output)) {
      NoteOutputGiven(output);
      WriteHostErrorLine(output, texts::kSameAsInput, sites.same_file);
      StopProcess(1);
    }
  }
  // An output that standard output or the error channel goes to would get the run's
  // own messages mixed into its bytes.
  for (std::string_view output : outputs) {
    for (int number : {1, 2}) {
      if (!WritesToStandard(number, output)) continue;
      WriteText(gErrorChannel, number == 1 ? texts::kStandardOutputIs : texts::kErrorChannelIs);
      WriteHostText(gErrorChannel, output);
      WriteText(gErrorChannel, texts::kSameFileEnd);
      WriteLineEnd(gErrorChannel);
      CheckIo(sites.same_file);
      StopProcess(1);
    }
  }
  // A source that is UTF-8 is judged, and refused for a character with no Shift-JIS
  // form, before anything is asked, created or emptied.
  SourceJudgement judgement = JudgeSource(source, name, sites.open, sites.read);
  PreparedSource prepared;
  prepared.bytes = judgement.bytes;
  prepared.noted = judgement.bytes == SourceBytes::kUtf8;
  // A source read as it is never converts: it has no note to give and no fault to meet.
  prepared.follow = judgement.bytes != SourceBytes::kAsIs;
  if (prepared.noted) NoteReadAsUtf8(name, sites.note);
  if (judgement.fault.fault != Utf8Fault::kNone)
    StopAtSourceFault(name, judgement.fault, sites.note);
  return prepared;
}

bool PeekFileStart(std::string_view name, unsigned char* first, std::uint32_t room,
                   std::uint32_t* count, std::int64_t* size) {
  if (Pending()) return false;
  RecordFile file;
  OpenRecordFileForReading(file, name, 1);
  if (TakeIoStatus() != 0) return false;
  *size = RecordCount(file);
  bool read = TakeIoStatus() == 0;
  if (read) {
    *count = ReadBlock(file, first, room);
    read = TakeIoStatus() == 0;
  }
  CloseRecordFile(file);
  return TakeIoStatus() == 0 && read;
}

bool ErrorChannelOnTerminal() {
  const TextStream& channel = gErrorChannel;
  return channel.state == StreamState::kWriting && !channel.failed && !Pending() &&
         HostIsTerminal(channel.handle);
}

void NoteReadAsUtf8(std::string_view name, CheckSite site) {
  WriteHostText(gErrorChannel, name);
  WriteText(gErrorChannel, texts::kReadAsUtf8);
  WriteLineEnd(gErrorChannel);
  CheckIo(site);
}

void StopAtSourceFault(std::string_view name, const SourceFault& fault, CheckSite site,
                       bool partway) {
  WriteText(gErrorChannel, texts::kError);
  WriteHostText(gErrorChannel, name);
  WriteText(gErrorChannel, texts::kLineNo);
  WriteText(gErrorChannel, FormatInteger(fault.line, 5).view());
  WriteText(gErrorChannel, texts::kColon);
  WriteSourceFault(gErrorChannel, fault);
  WriteText(gErrorChannel, partway ? texts::kWrittenPartway : texts::kNothingWritten);
  if (fault.fault == Utf8Fault::kNoShiftJis) {
    WriteReplaceAdvice(gErrorChannel, fault.point);
  } else {
    WriteText(gErrorChannel, texts::kSaveAgainAsUtf8);
  }
  WriteLineEnd(gErrorChannel);
  CheckIo(site);
  StopProcess(kExitUnconvertible);
}

void FollowSource(TextStream& source, std::string_view name, bool* noted, CheckSite site) {
  if (!*noted && ReadsUtf8(source)) {
    *noted = true;
    NoteReadAsUtf8(name, site);
  }
  SourceFault fault;
  if (TakeSourceFault(source, INT64_MAX, &fault)) StopAtSourceFault(name, fault, site, true);
}
