/*
 * Collects input in a buffer and cuts messages off its front, one result per call of Next. A
 * caller feeds bytes and then calls Next until it returns false, since one piece may complete
 * several messages. A fault also takes bytes off the buffer, so repeated calls move forward and
 * cannot report the same bytes forever.
 */
#include "lsp/framing.h"

#include <cctype>

namespace {

constexpr std::string_view kLengthName = "Content-Length";
// A header block longer than this without its blank line is no header block.
constexpr std::size_t kMostHeaderBytes = 4096;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

void MessageReader::Resync() {
  // The search starts at 1 because a faulty header may itself stand at 0 and would be found again.
  // With no further header the whole buffer goes.
  std::size_t next = buffer_.find(kLengthName, 1);
  buffer_.erase(0, next == std::string::npos ? buffer_.size() : next);
}

bool MessageReader::Next(FramedMessage* message) {
  // Until the awaited body is whole, each call ends here without looking at the header again.
  if (buffer_.size() < awaited_) return false;
  awaited_ = 0;
  for (;;) {
    // Bytes that begin no header (what a wrong length left behind): skipped as one fault.
    constexpr std::string_view kPrefix = "content-";
    // Only the bytes that have arrived are compared, so "Cont" or an empty buffer still counts as
    // a possible beginning and waits for more.
    std::size_t room = buffer_.size() < kPrefix.size() ? buffer_.size() : kPrefix.size();
    if (!SameName(std::string_view(buffer_).substr(0, room), kPrefix.substr(0, room))) {
      *message = {true, "bytes outside a message"};
      Resync();
      return true;
    }
    std::size_t end = buffer_.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (buffer_.size() <= kMostHeaderBytes) return false;
      *message = {true, "header block without its end"};
      Resync();
      return true;
    }
    if (end > kMostHeaderBytes) {
      *message = {true, "header block too long"};
      Resync();
      return true;
    }
    std::string_view headers(buffer_.data(), end);
    bool have_length = false;
    bool good = true;
    std::size_t length = 0;
    while (good && !headers.empty()) {
      std::size_t line_end = headers.find("\r\n");
      std::string_view line = headers.substr(0, line_end);
      headers.remove_prefix(line_end == std::string_view::npos ? headers.size() : line_end + 2);
      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) {
        good = false;
        break;
      }
      if (!SameName(Trim(line.substr(0, colon)), kLengthName)) continue;
      std::string_view value = Trim(line.substr(colon + 1));
      // Ten digits at most keep the sum below from overflowing a 64-bit size; the body limit is
      // tested after it.
      good = !value.empty() && value.size() <= 10;
      length = 0;
      for (char c : value) {
        if (c < '0' || c > '9') good = false;
        length = length * 10 + static_cast<std::size_t>(c - '0');
      }
      good = good && length <= kMostBodyBytes;
      // When the header is repeated, the last good value counts, and a bad one ends the loop.
      have_length = good;
    }
    if (!good || !have_length) {
      *message = {true, have_length || !good ? "bad Content-Length header"
                                             : "header block without Content-Length"};
      // The body behind a header without its length is skipped with it, unannounced.
      buffer_.erase(0, end + 4);
      // Resync looks only behind the first byte, so it would skip a header that already stands at
      // the front.
      if (buffer_.compare(0, kLengthName.size(), kLengthName) != 0) Resync();
      return true;
    }
    if (buffer_.size() - (end + 4) < length) {
      // The total counts the header block too, because that stays in the buffer until the body is
      // complete.
      awaited_ = end + 4 + length;
      buffer_.reserve(awaited_);
      return false;
    }
    *message = {false, buffer_.substr(end + 4, length)};
    buffer_.erase(0, end + 4 + length);
    return true;
  }
}

std::string Frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out.append(body);
  return out;
}
