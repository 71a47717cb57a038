// A finding's message as words: its pieces (checker/finding.h) in order, in Shift-JIS,
// as every report shows it. Source text is quoted with 「」, its control bytes and the
// bytes that are no Shift-JIS character shown as <XX>. Memory only.
#pragma once

#include <string_view>

#include "checker/finding.h"

// Where the words go, a run of Shift-JIS text at a time, and a character named by its
// code point (a piece of kind kCharacter), which an output shows in 「」 where it can
// show any character, and leaves out where it cannot (the default).
class MessageOutput {
 public:
  virtual void Put(std::string_view text) = 0;
  virtual void PutCharacter(char32_t) {}

 protected:
  ~MessageOutput() = default;
};

// Hands the words of `finding`'s message to `out`.
void WriteMessage(const Finding& finding, MessageOutput& out);

// The message in `buffer` (Shift-JIS), up to its room; the rest of a longer one is cut.
template <std::size_t kRoom>
class MessageText final : public MessageOutput {
 public:
  explicit MessageText(const Finding& finding) { WriteMessage(finding, *this); }
  void Put(std::string_view text) override {
    for (char c : text) {
      if (size_ < kRoom) bytes_[size_++] = c;
    }
  }
  std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[kRoom] = {};
  std::size_t size_ = 0;
};
