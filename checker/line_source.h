// Where a checker's lines come from: a span of bytes in memory (an editor's text, a
// test's bytes) or a text stream on a file or a pipe (the command line's, in
// checker/driver.cpp). Every source gives the lines the compilers read, with their facts
// (text/line_reader.h), and the faults of a UTF-8 source's conversion.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/line_reader.h"
#include "text/short_string.h"
#include "text/utf8_source.h"

class LineSource {
 public:
  // True when no line is left (before 0x1A or the end).
  virtual bool AtEnd() = 0;
  // The next line and its facts; at the end an empty line. The view is into the
  // source's own bytes where the line lies whole in them, else into `spill`, which then
  // holds the line; it holds until the source is next asked anything.
  virtual std::string_view Read(ShortText& spill, LineFacts& facts) = 0;
  // Moves past the next lines, up to `most` of them, without taking them, and returns
  // how many it passed: at least one where AtEnd is false, fewer than asked where it
  // stops early (where the source checks a refill), so that the caller asks AtEnd again.
  // Without a way of its own, a source reads one line.
  virtual std::int64_t Skip(std::int64_t most) {
    if (most <= 0) return 0;
    ShortText spill;
    LineFacts facts;
    Read(spill, facts);
    return 1;
  }
  // At the end: the bytes from the 0x1A that ended the text, that byte included, to
  // the end of the source (0 without one); they are read, never as lines.
  virtual std::int64_t CountBytesFromEndMarker() = 0;
  // True when the source is read converted from UTF-8 (known once its first bytes were read).
  virtual bool ReadsUtf8() = 0;
  // True when the source is Shift-JIS by the user's word (TEVO_ENCODING=Shift_JIS), not
  // by a judgement: a line that reads as UTF-8 is then no finding.
  virtual bool ShiftJisDeclared() { return false; }
  // For a pipe judged by its first block and going on behind it: what the block said
  // (text/utf8_source.h), so that a line that breaks it is told.
  virtual FirstBlockJudgement FirstBlock() { return FirstBlockJudgement::kNone; }
  // Takes the oldest fault of the conversion on a line up to `up_to_line`.
  virtual bool TakeFault(std::int64_t up_to_line, SourceFault* fault) = 0;
  // A second reader of the same source, from its start and independent of this one,
  // for a check that looks ahead of the line at hand; null for a source that is read
  // once (a pipe). One at a time, ended by CloseAhead.
  virtual LineSource* OpenAhead() = 0;
  virtual void CloseAhead() = 0;

 protected:
  ~LineSource() = default;
};

// A span of bytes, taken as Shift-JIS as they are; the span outlives the source.
class SpanReader : public LineSource {
 public:
  explicit SpanReader(std::string_view text) : lines_{text, 0} {}

  bool AtEnd() override { return AtEndOfText(lines_); }
  std::string_view Read(ShortText& spill, LineFacts& facts) override {
    ReadTextLine(lines_, spill, facts);
    return spill.view();
  }
  std::int64_t CountBytesFromEndMarker() override { return ::CountBytesFromEndMarker(lines_); }
  bool ReadsUtf8() override { return false; }
  bool TakeFault(std::int64_t, SourceFault*) override { return false; }
  LineSource* OpenAhead() override { return nullptr; }
  void CloseAhead() override {}

 protected:
  ~SpanReader() = default;
  std::string_view text() const { return lines_.text; }

 private:
  SpanLines lines_;
};

// A span as a checker's whole source: it also gives a reader ahead over the same bytes.
class SpanLineSource final : public SpanReader {
 public:
  explicit SpanLineSource(std::string_view text) : SpanReader(text), ahead_(text) {}

  LineSource* OpenAhead() override {
    ahead_ = Ahead(text());
    return &ahead_;
  }

 private:
  class Ahead final : public SpanReader {
   public:
    explicit Ahead(std::string_view text) : SpanReader(text) {}
  };
  Ahead ahead_;
};
