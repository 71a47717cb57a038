// The base protocol's framing: messages as "Content-Length: N" headers, a blank line
// and N bytes of body, in pieces of any size. A header block that is not one (no
// length, a length that is no number or too large) is a fault the server answers; the
// reader then skips to the next "Content-Length" and goes on. Memory only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The largest body taken: a larger one is refused unread (a fault).
inline constexpr std::size_t kMostBodyBytes = 256u << 20;

struct FramedMessage {
  bool fault = false;  // the header block was no header block; `body` says why
  std::string body;
};

class MessageReader {
 public:
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole message or fault; false when more bytes are wanted.
  bool Next(FramedMessage* message);

 private:
  // Drops the bytes in front of the next "Content-Length" behind the first byte.
  void Resync();

  std::string buffer_;
  // While a body is awaited: the bytes the buffer must hold before it is whole (its
  // header block already read), so that a large body is not searched again per piece.
  std::size_t awaited_ = 0;
};

// The frame of a body.
std::string Frame(std::string_view body);
