// Findings as data: what a check found, where, and its message as pieces (the fixed
// texts and the arguments between them), handed to a report sink that turns it into
// a report (the text report on a terminal or a pipe today; other formats are other
// sinks). Memory only: a finding's views are valid while the sink's Report runs, so a
// sink that keeps one copies what it keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/codes.h"
#include "text/short_string.h"

// What a finding's number counts: lines of its file, or values of a data file.
enum class FindingUnit : std::uint8_t { kLine, kValue };

// One piece of a message.
struct MessagePiece {
  enum class Kind : std::uint8_t {
    kText,       // a fixed Shift-JIS text of the message
    kNumber,     // a number, in decimal
    kHex,        // a number in upper-case hexadecimal, at least `digits` digits
    kByte,       // a byte (`number`) shown as <XX>
    kCharacter,  // a character (`number`, a code point) shown itself in 「」 where the
                 // report can show any character, else nothing (never in the C locale)
    kQuoted,     // source text between 「」, shown with its unprintable bytes as <XX>
    kKept,       // what the first `number` bytes of source text are as a byte-wise cut
            // leaves them, quoted (「東京」, or 「東京」と「駅」の前半 1 バイト)
  };
  Kind kind = Kind::kText;
  std::string_view text;
  std::int64_t number = 0;
  std::uint8_t digits = 0;
};

inline constexpr int kMostMessagePieces = 16;

struct Finding {
  FindingCode code = FindingCode::kUnassigned;
  Severity severity = Severity::kWarning;
  FindingUnit unit = FindingUnit::kLine;
  std::int64_t line = 0;  // from 1 (a line or a value, by `unit`)
  // Where on the line, from 1, `end` behind the last byte or character; all 0 when the
  // finding concerns the line as a whole.
  std::int64_t byte_column = 0;
  std::int64_t byte_end = 0;
  std::int64_t char_column = 0;
  std::int64_t char_end = 0;
  // The file it is in, as host bytes; empty for the report's own source.
  std::string_view file;
  // The bytes the compiler writes where they are the point of the finding (a field
  // cut to its width); empty otherwise.
  std::string_view written;
  MessagePiece pieces[kMostMessagePieces];
  int piece_count = 0;
};

// Where findings go. Report is called for each in the order found; Defer and Release
// ask a sink that writes as it goes to keep the findings from Defer on until Release,
// so that a note reported after StopDeferring stands in front of them (a sink with
// limited room may write the kept ones early; one that sorts may ignore the calls).
class ReportSink {
 public:
  virtual void Report(const Finding& finding) = 0;
  virtual void Defer() {}
  virtual void StopDeferring() {}
  virtual void Release() {}

 protected:
  ~ReportSink() = default;
};

// A finding built piece by piece and handed to a sink at EndMessage: the checks say
// their messages in the order they read. The text a piece views must stay valid until
// EndMessage. Counts the findings it handed on, notes not.
class FindingWriter {
 public:
  explicit FindingWriter(ReportSink& sink) : sink_(sink) {}

  // The line the next findings concern, for the character columns of At.
  void SetLine(std::string_view line) { line_ = line; }

  // Starts a finding of `code` on line `line`, a warning (counted) or a note as the
  // registry has it (checker/codes.h).
  void BeginFinding(FindingCode code, std::int64_t line);
  // The same on number `number` of `unit` in `file` (host bytes): a finding of a file
  // beside the report's own (a route data file beside its listing).
  void BeginFinding(FindingCode code, std::int64_t number, FindingUnit unit,
                    std::string_view file);
  // Starts a finding of `severity` on number `number` of `unit` in `file` (host bytes).
  void Begin(Severity severity, std::int64_t number, FindingUnit unit = FindingUnit::kLine,
             std::string_view file = {});
  // Where on the line set by SetLine: bytes [from, to) counted from 0; without a call,
  // the finding concerns the line as a whole.
  void At(std::size_t from, std::size_t to);
  // At token `index` (from 1) of the line as the languages take tokens (NextToken);
  // nothing where the line has fewer.
  void AtToken(int index);
  // The message's pieces (MessagePiece).
  void Say(std::string_view text) { Add({MessagePiece::Kind::kText, text, 0, 0}); }
  void SayNumber(std::int64_t value) { Add({MessagePiece::Kind::kNumber, {}, value, 0}); }
  void SayHex(std::int64_t value, std::uint8_t digits) {
    Add({MessagePiece::Kind::kHex, {}, value, digits});
  }
  void SayByte(unsigned char byte) { Add({MessagePiece::Kind::kByte, {}, byte, 0}); }
  void SayCharacter(char32_t point) {
    Add({MessagePiece::Kind::kCharacter, {}, static_cast<std::int64_t>(point), 0});
  }
  void SayQuoted(std::string_view source_text) {
    Add({MessagePiece::Kind::kQuoted, source_text, 0, 0});
  }
  void SayKept(std::string_view token, std::size_t kept) {
    Add({MessagePiece::Kind::kKept, token, static_cast<std::int64_t>(kept), 0});
  }
  // The bytes the compiler writes, where they are the point of the finding.
  void Writes(std::string_view bytes) { finding_.written = bytes; }
  // Hands the finding to the sink, unless its code is among those ignored.
  void EndMessage();
  // The codes whose findings are dropped (neither reported nor counted).
  void Ignore(const FindingCodeSet& codes) { ignored_ = codes; }

  void Defer() { sink_.Defer(); }
  void StopDeferring() { sink_.StopDeferring(); }
  void Release() { sink_.Release(); }

  // The findings handed on so far (warnings and errors).
  std::int64_t findings() const { return findings_; }

 private:
  void Add(const MessagePiece& piece);

  ReportSink& sink_;
  std::string_view line_;
  Finding finding_;
  FindingCodeSet ignored_;
  std::int64_t findings_ = 0;
};
