// The same source text in Shift-JIS and in UTF-8, for the fuzz targets of the compilers
// and checkers: both are read alike, so a tool's outcome on one is its outcome on the
// other (exit code, standard output, standard error, every file but the source), apart
// from the one note that the source was read as UTF-8.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/terminal.h"
#include "common/texts.h"
#include "fuzz/check_report.h"
#include "fuzz/fuzz_check.h"
#include "text/utf8.h"

namespace fuzz {

// True when the tools read `source` as UTF-8 (without a setting).
inline bool JudgedUtf8(std::string_view source) {
  Utf8Detector detector;
  FeedUtf8Detector(detector, reinterpret_cast<const unsigned char*>(source.data()), source.size());
  return JudgeUtf8Detector(detector) != SourceEncodingKind::kShiftJis;
}

// The Shift-JIS text `sjis` in UTF-8 (behind a BOM with `bom`); false where some byte
// of it is no character or a character has no UTF-8 form that comes back to it.
inline bool Utf8Twin(std::string_view sjis, bool bom, std::string* utf8) {
  *utf8 = bom ? "\xEF\xBB\xBF" : "";
  for (std::size_t i = 0; i < sjis.size();) {
    std::size_t n = static_cast<unsigned char>(sjis[i]) < 0x80 ? 1 : SurvivesUtf8(sjis.substr(i));
    if (n == 0) return false;
    std::uint32_t used = 0;
    char32_t point = DecodeCp932(reinterpret_cast<const unsigned char*>(sjis.data() + i),
                                 static_cast<std::uint32_t>(n), &used);
    unsigned char bytes[4];
    utf8->append(reinterpret_cast<const char*>(bytes), EncodeUtf8(point, bytes));
    i += n;
  }
  return true;
}

// The UTF-8 text `utf8` in Shift-JIS; false at a fault of the conversion.
inline bool SjisTwin(std::string_view utf8, std::string* sjis) {
  Utf8ToSjis state;
  std::string out(utf8.size() + 1, '\0');
  std::size_t n = ConvertUtf8ToSjis(state, reinterpret_cast<const unsigned char*>(utf8.data()),
                                    utf8.size(), reinterpret_cast<unsigned char*>(out.data()));
  if (!FinishUtf8ToSjis(state)) return false;
  out.resize(n);
  *sjis = out;
  return true;
}

// True when some line of `sjis`, or the part of it the compiler reads, taken alone, is
// judged UTF-8. A checker says of such a line that it looks like UTF-8 in a Shift-JIS
// source; the line's UTF-8 twin is read as UTF-8 and draws no such finding, so the two
// reports differ by more than the note. Lines end at CR or LF, and a 0x1A ends what is
// read; how much of a line a compiler reads depends on the line, so every start of it
// is judged (a piece of the checker's line that is judged UTF-8 only ever skips more).
inline bool HasUtf8Line(std::string_view sjis) {
  for (std::size_t start = 0; start < sjis.size();) {
    std::size_t end = sjis.find_first_of(std::string_view("\r\n\x1A", 3), start);
    if (end == std::string_view::npos) end = sjis.size();
    for (std::size_t length = 1; length <= end - start; ++length) {
      if (JudgedUtf8(sjis.substr(start, length))) return true;
    }
    start = end + 1;
  }
  return false;
}

// `text` without the first occurrence of `note`, which must be there.
inline std::string WithoutNote(const std::string& text, const std::string& note) {
  std::size_t at = text.find(note);
  FUZZ_EXPECT(at != std::string::npos, text);
  return text.substr(0, at) + text.substr(at + note.size());
}

// Runs `tool` on `sjis` and on `utf8`, the same text, and expects one outcome: the
// compilers' note (`checker` false) on standard error, the checkers' on standard output.
inline void ExpectTwinsAlike(void (*tool)(), const std::string& name, const std::string& sjis,
                             const std::string& utf8, bool checker) {
  if (checker && !(TakenAsText(sjis) && TakenAsText(utf8))) return;
  if (checker && HasUtf8Line(sjis)) return;
  CheckerRun plain = RunOn(tool, name, sjis);
  CheckerRun twin = RunOn(tool, name, utf8);
  FUZZ_EXPECT(twin.code == plain.code, twin.machine.error);
  std::map<std::string, std::string> plain_files = plain.machine.files;
  std::map<std::string, std::string> twin_files = twin.machine.files;
  plain_files.erase(name);
  twin_files.erase(name);
  FUZZ_EXPECT(twin_files == plain_files, twin.machine.error);
  if (checker) {
    const std::string note = std::string(texts::kNoteOpen) + "S008" +
                             std::string(texts::kCodeClose) + name + std::string(texts::kLineNo) +
                             "    1" + std::string(texts::kColon) +
                             std::string(texts::kNoteReadAsUtf8) + kCRLF;
    FUZZ_EXPECT(WithoutNote(twin.machine.output, note) == plain.machine.output,
                twin.machine.output);
    FUZZ_EXPECT(twin.machine.error == plain.machine.error, twin.machine.error);
  } else {
    const std::string note = name + std::string(texts::kReadAsUtf8) + kCRLF;
    FUZZ_EXPECT(WithoutNote(twin.machine.error, note) == plain.machine.error, twin.machine.error);
    FUZZ_EXPECT(twin.machine.output == plain.machine.output, twin.machine.output);
  }
}

// The twin checks of one fuzz input: a source read as Shift-JIS against its UTF-8 form
// with a BOM and (where that is read as UTF-8) without; a source read as UTF-8 against
// its Shift-JIS form (where that is read as Shift-JIS), or, where it does not convert,
// a compiler's stop with exit code 120 and nothing but the source left.
inline void ExpectEncodingTwins(void (*tool)(), const std::string& name, const std::string& source,
                                bool checker) {
  std::string other;
  if (!JudgedUtf8(source)) {
    for (bool bom : {true, false}) {
      if (Utf8Twin(source, bom, &other) && JudgedUtf8(other)) {
        ExpectTwinsAlike(tool, name, source, other, checker);
      }
    }
    return;
  }
  if (SjisTwin(source, &other)) {
    if (!JudgedUtf8(other)) ExpectTwinsAlike(tool, name, other, source, checker);
    return;
  }
  if (checker) return;
  CheckerRun run = RunOn(tool, name, source);
  FUZZ_EXPECT(run.code == kExitUnconvertible, run.machine.error);
  FUZZ_EXPECT(run.machine.files.size() == 1 && run.machine.files[name] == source,
              run.machine.error);
  FUZZ_EXPECT(run.machine.output.empty(), run.machine.output);
}

// A checker's report on a source it can read only once (a pipe: one pass, the encoding
// decided by a BOM alone) is its report on the file, wherever a BOM decides alike.
inline void ExpectPipeAlike(void (*tool)(), const std::string& name, const std::string& source) {
  // A pipe is always a source; a file is told by its content.
  if (!TakenAsText(source)) return;
  if (JudgedUtf8(source) && source.substr(0, 3) != "\xEF\xBB\xBF") return;
  CheckerRun file = RunOn(tool, name, source);
  memory_host::Machine& machine = memory_host::Current();
  machine = memory_host::Machine{};
  machine.files = {{name, source}};
  machine.pipes = {name};
  int code = memory_host::RunTool(tool, {name});
  FUZZ_EXPECT(code == file.code, machine.output);
  FUZZ_EXPECT(machine.output == file.machine.output, machine.output);
}

}  // namespace fuzz
