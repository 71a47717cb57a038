/*
 * Cuts command lines into tokens, pads fields, takes paths apart, and talks to the user over the
 * error channel and standard output. Text output follows one pattern: the pieces are written to a
 * stream, the line or prompt is finished, and CheckIo then ties a failure to a site.
 * OpenErrorChannel has to come before whatever writes to gErrorChannel, the overwrite question
 * included. The two existence tests share ProbeFile but differ on failure: FileExists turns most
 * errors into false, while OutputExists stops on anything but absence.
 */
#include "common/routines.h"

#include "common/host.h"
#include "common/texts.h"

namespace {

// First half of the locations named here: {kUnit, 7} is reported as 0001:0007, so a site number
// must stay unique within the unit.
constexpr std::uint16_t kUnit = 1;

bool IsSeparator(unsigned char byte) {
  return byte == 0x20 || byte == 0x09;
}

bool InLeadRange(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

void NextToken(ShortText& line, ShortText& token) {
  std::string_view rest = line.view();
  std::size_t start = 0;
  while (start < rest.size() && IsSeparator(static_cast<unsigned char>(rest[start]))) ++start;
  std::size_t end = start;
  while (end < rest.size() && !IsSeparator(static_cast<unsigned char>(rest[end]))) ++end;
  // `rest` views the bytes of `line`, so the token is copied out before `line` is overwritten.
  // From "  ab  cd" the token is "ab" and " cd" stays, its second blank left for the next call to
  // skip.
  token.Assign(rest.substr(start, end - start));
  // One separator, the one that ended the token, goes with it.
  std::size_t next = end < rest.size() ? end + 1 : end;
  line.Assign(rest.substr(next));  // moves the rest to the front, within the line
}

ShortText PadField(std::string_view text, int width) {
  ShortText field(text);
  // The signed comparison keeps a negative width from turning into a huge unsigned one; full()
  // ends the padding for widths above the capacity.
  while (!field.full() && static_cast<long>(field.size()) < width) {
    field.Append(static_cast<unsigned char>(' '));
  }
  field.Truncate(width > 0 ? static_cast<std::size_t>(width) : 0);
  return field;
}

bool FileExists(std::string_view path) {
  std::uint16_t error = ProbeFile(path);
  // A file another run holds is there: calling it missing would be false.
  if (error == kHostSharingViolation) RuntimeErrorStop(error, {kUnit, 7});
  return error == 0;
}

PathText DirectoryOf(std::string_view path) {
  std::size_t end = path.size();  // bytes up to and including the last separator
  for (; end >= 1; --end) {
    unsigned char byte = static_cast<unsigned char>(path[end - 1]);
    // A slash needs no lead-byte test, since 0x2F is never the second byte of a Shift-JIS
    // character.
    if (byte == '/') break;
    // A backslash behind a lead byte is the second half of that character.
    if (byte == '\\' && !(end >= 2 && IsLeadByteAt(path, end - 1))) break;
  }
  return PathText(path.substr(0, end));
}

// Second bytes can lie in the lead range too, so only the parity of the run decides. In 0x81 0x81
// 0x5C the run ending at position 2 has length 2: those bytes pair up, and the 0x5C is a real
// backslash.
bool IsLeadByteAt(std::string_view text, std::size_t position) {
  std::size_t run = 0;
  for (std::size_t i = position; i >= 1 && InLeadRange(static_cast<unsigned char>(text[i - 1]));
       --i) {
    ++run;
  }
  return run % 2 == 1;
}

void OpenErrorChannel() {
  OpenStandardText(gErrorChannel, 2, true, Delivery::kImmediate);
  CheckIo({kUnit, 1});
}

void WriteBanner(std::string_view title, std::string_view version, CheckSite first) {
  WriteErrorLine(title, std::string_view(), first);
  // Uses the site after `first`, so callers must leave that number free.
  WriteErrorLine(version, texts::kMakerNotice,
                 {first.unit, static_cast<std::uint16_t>(first.site + 1)});
}

void AnswerHelpOrVersion(std::string_view title, std::string_view version, std::string_view usage) {
  PathText first = Argument(1);
  bool version_asked = first.view() == "--version";
  bool help_asked = first.view() == "--help" || first.view() == "-h" ||
                    (first.view() == "/?" && HostTakesSlashHelp());
  if (!version_asked && !help_asked) return;
  WriteText(gStandardOutput, title);
  WriteLineEnd(gStandardOutput);
  WriteText(gStandardOutput, version);
  WriteText(gStandardOutput, texts::kMakerNotice);
  WriteLineEnd(gStandardOutput);
  if (help_asked) {
    WriteLineEnd(gStandardOutput);
    WriteText(gStandardOutput, usage);
    FinishWrite(gStandardOutput);
  }
  CheckIo({kUnit, 10});
  StopProcess(0);
}

void WriteErrorLine(std::string_view first, std::string_view second, CheckSite site) {
  WriteText(gErrorChannel, first);
  WriteText(gErrorChannel, second);
  WriteLineEnd(gErrorChannel);
  CheckIo(site);
}

void WriteHostErrorLine(std::string_view host_text, std::string_view second, CheckSite site) {
  WriteHostText(gErrorChannel, host_text);
  WriteText(gErrorChannel, second);
  WriteLineEnd(gErrorChannel);
  CheckIo(site);
}

bool OutputExists(std::string_view path) {
  // Only "no such file" is absence. Any other failure of the test could hide a file
  // that the creation would then empty unasked: the run stops first.
  std::uint16_t error = ProbeFile(path);
  if (error != 0 && error != 2 && error != 3) RuntimeErrorStop(error, {kUnit, 6});
  return error == 0;
}

void ConfirmOverwrite(std::string_view path) {
  ConfirmOverwrite(path, OutputExists(path));
}

void ConfirmOverwrite(std::string_view path, bool exists) {
  if (!exists) {
    WriteHostText(gErrorChannel, path);
    WriteText(gErrorChannel, texts::kCreatedNew);
    WriteLineEnd(gErrorChannel);
    CheckIo({kUnit, 2});
    return;
  }
  WriteHostText(gErrorChannel, path);
  WriteText(gErrorChannel, texts::kAlreadyExists);
  WriteText(gErrorChannel, texts::kOverwritePrompt);
  // The prompt has no line end, so this delivers it before the read waits for an answer.
  FinishWrite(gErrorChannel);
  CheckIo({kUnit, 3});
  ShortText answer;
  ReadTextLine(gStandardInput, answer);
  CheckIo({kUnit, 4});
  if (answer.view() == "Y" || answer.view() == "y") return;
  StopProcess(1);
}
