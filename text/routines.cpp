#include "text/routines.h"

#include <cstring>

#include "text/bytes.h"

void NextToken(ShortText& line, ShortText& token) {
  std::string_view rest = line.view();
  token.Assign(NextToken(rest));
  line.Assign(rest);  // moves the rest to the front, within the line
}

ShortText PadField(std::string_view text, int width) {
  ShortText field(text);
  while (!field.full() && static_cast<long>(field.size()) < width) {
    field.Append(static_cast<unsigned char>(' '));
  }
  field.Truncate(width > 0 ? static_cast<std::size_t>(width) : 0);
  return field;
}

// Out of line: inlined where a caller's short field is known, a compiler would warn of a
// fill that never happens.
[[gnu::noinline]] void FillBlanks(char* out, std::size_t n) {
  std::memset(out, ' ', n);
}

PathText DirectoryOf(std::string_view path) {
  std::size_t end = path.size();  // bytes up to and including the last separator
  for (; end >= 1; --end) {
    unsigned char byte = static_cast<unsigned char>(path[end - 1]);
    if (byte == '/') break;
    // A backslash behind a lead byte is the second half of that character.
    if (byte == '\\' && !(end >= 2 && IsLeadByteAt(path, end - 1))) break;
  }
  return PathText(path.substr(0, end));
}

bool IsLeadByteAt(std::string_view text, std::size_t position) {
  std::size_t run = 0;
  for (std::size_t i = position;
       i >= 1 && IsShiftJisLeadByte(static_cast<unsigned char>(text[i - 1])); --i) {
    ++run;
  }
  return run % 2 == 1;
}
