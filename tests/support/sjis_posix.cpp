// glibc iconv backend for the CP932 <-> UTF-8 helpers.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "support/sjis_host.h"

namespace test_support_detail {
namespace {

// One converter per direction and thread, opened on first use: iconv_open is
// not free and the descriptors are not safe to share between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "test_support: iconv_open(\"%s\", \"%s\") failed\n", to, from);
      std::abort();
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::size_t Convert(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char buffer[4096];
    while (src_left > 0) {
      char* dst = buffer;
      std::size_t dst_left = sizeof buffer;
      const std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;  // buffer full: flush and go on
      break;                         // EILSEQ or EINVAL: stop at this byte
    }
    return in.size() - src_left;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::size_t HostConvert(Direction direction, std::string_view in, std::string& out) {
  if (direction == Direction::kUtf8ToCp932) {
    thread_local Converter to_cp932("CP932", "UTF-8");
    return to_cp932.Convert(in, out);
  }
  thread_local Converter to_utf8("UTF-8", "CP932");
  return to_utf8.Convert(in, out);
}

}  // namespace test_support_detail
