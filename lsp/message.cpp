#include "lsp/message.h"

#include <rapidjson/reader.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

using nlohmann::json;

namespace {

// Builds the value from the parser's events, its open arrays and objects on a stack
// of their own (the value's storage keeps them where they are while they are open).
class Builder {
 public:
  explicit Builder(json& root) : root_(root) {}

  bool Null() { return Put(nullptr); }
  bool Bool(bool b) { return Put(b); }
  // Numbers take nlohmann's kinds: a number without a sign is unsigned.
  bool Int(int i) { return Put(static_cast<json::number_integer_t>(i)); }
  bool Uint(unsigned u) { return Put(static_cast<json::number_unsigned_t>(u)); }
  bool Int64(std::int64_t i) { return Put(static_cast<json::number_integer_t>(i)); }
  bool Uint64(std::uint64_t u) { return Put(static_cast<json::number_unsigned_t>(u)); }
  bool Double(double d) { return Put(d); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }  // not asked for
  bool String(const char* text, rapidjson::SizeType length, bool) {
    // An escaped half of a surrogate pair decodes to bytes that are no UTF-8.
    if (!ValidUtf8(text, length)) return false;
    return Put(std::string(text, length));
  }
  bool StartObject() { return Open(json::object()); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (!ValidUtf8(text, length)) return false;
    member_ = &(*open_.back())[std::string(text, length)];
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(json::array()); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

 private:
  // Where the next value goes: the root, the member whose key came last, or behind the
  // elements of the open array.
  json* Place(json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool Put(json value) {
    Place(std::move(value));
    return true;
  }
  bool Open(json value) {
    open_.push_back(Place(std::move(value)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }
  // The parser checks the bytes as written, but not what an escape decodes to: an
  // escaped U+DC00 alone decodes to ED B0 80, the form of half a surrogate pair, which
  // valid UTF-8 never holds (ED is followed by 80-9F). As written, it is refused already.
  static bool ValidUtf8(const char* text, rapidjson::SizeType length) {
    std::string_view bytes(text, length);
    for (std::size_t at = bytes.find('\xED'); at != std::string_view::npos;
         at = bytes.find('\xED', at + 1)) {
      if (at + 1 < bytes.size() && static_cast<unsigned char>(bytes[at + 1]) >= 0xA0) return false;
    }
    return true;
  }

  json& root_;
  std::vector<json*> open_;
  json* member_ = nullptr;
};

}  // namespace

bool ParseMessage(std::string& body, json* value) {
  // The parser takes a NUL byte for the end of the text; JSON has none anywhere.
  if (std::memchr(body.data(), '\0', body.size()) != nullptr) return false;
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag |
                              rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
  json parsed;
  Builder builder(parsed);
  // A byte-order mark in front of the text is passed over, as RFC 8259 allows.
  std::size_t start = body.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  rapidjson::InsituStringStream in(body.data() + start);
  rapidjson::Reader reader;
  if (reader.Parse<kFlags>(in, builder).IsError()) return false;
  *value = std::move(parsed);
  return true;
}
