/*
 * Checks compiled files instead of source text: a route listing together with its data file, and
 * an alias table. A file's kind is judged from its first bytes and its size, and a refused file
 * ends the process with code 1. The route check walks the listing line by line, testing in the
 * data file that the route before ends in a 0, and then reads the data through from its first
 * value. The table check takes fixed-size records in order, because the header's count decides
 * which later records are stations. Both checks report through a FindingWriter and return its
 * count.
 */
#include "checker/file_check.h"

#include <cstring>

#include "checker/listing_reader.h"
#include "checker/source_check.h"
#include "common/errors.h"
#include "common/texts.h"
#include "formats/alias_record.h"
#include "formats/route_files.h"
#include "formats/route_listing.h"
#include "frame/prologue.h"
#include "frame/run.h"
#include "text/routines.h"

// Opened with a record size of 1, so that RecordCount gives the size in bytes. A file shorter than
// kFileKindBytes is no failure: `count` tells JudgeFileKind how much of the buffer was filled. The
// file is closed again before the judgement, so a later check opens it anew.
FileKind JudgeFileOnDisk(std::string_view name, std::uint16_t unit, const FileCheckSites& sites) {
  RecordFile file;
  OpenRecordFileForReading(file, name, 1);
  CheckIo({unit, sites.kind_open});
  std::int64_t size = RecordCount(file);
  CheckIo({unit, sites.kind_count});
  unsigned char first[kFileKindBytes] = {};
  std::uint32_t count = ReadBlock(file, first, kFileKindBytes);
  CheckIo({unit, sites.kind_read});
  CloseRecordFile(file);
  CheckIo({unit, sites.kind_close});
  return JudgeFileKind(first, count, size);
}

// Writes one line to the error channel from its parts in order, then ends the process with code 1,
// so a caller needs no path behind it. `use` may be empty where there is no other tool to name.
void RefuseFileKind(std::string_view name, std::string_view kind_text, std::string_view knows,
                    std::string_view use, CheckSite site) {
  WriteHostText(gErrorChannel, name);
  WriteText(gErrorChannel, kind_text);
  WriteText(gErrorChannel, knows);
  WriteText(gErrorChannel, use);
  WriteLineEnd(gErrorChannel);
  CheckIo(site);
  StopProcess(1);
}

namespace {

// One run of routechk on a listing and its data file: both files, the listing's block
// and line at hand, the route before, the report. Made anew for every run.
class RouteFilesRun {
 public:
  RouteFilesRun(std::uint16_t unit, std::string_view listing, const FileCheckSites& sites,
                ReportSink& report, const FindingCodeSet& ignored)
      : unit_(unit), sites_(sites), listing_name_(listing), out_(report) {
    out_.Ignore(ignored);
  }

  // The data file is looked for in the listing's own directory under a fixed name. If it is
  // missing, the process ends here with code 1, before either file is opened, and no count is
  // returned.
  std::int64_t Run() {
    data_name_ = Join<kPathCapacity>(DirectoryOf(listing_name_.view()).view(), kRouteDataName);
    if (!FileExists(data_name_.view())) {
      WriteHostErrorLine(data_name_.view(), texts::kDataNotFound, {unit_, sites_.data_not_found});
      StopProcess(1);
    }
    OpenRecordFileForReading(listing_, listing_name_.view(), 1);
    Check(sites_.open_first);
    OpenRecordFileForReading(data_, data_name_.view(), kRouteValueSize);
    Check(sites_.open_data);
    value_count_ = RecordCount(data_);
    Check(sites_.count);
    while (lines_.Read()) {
      ++line_number_;
      CheckLine();
    }
    // The last route has no following line to close it, so its end is taken as one past the last
    // value: with 12 values it is checked as if a route started at 13, and value 12 must be 0.
    if (seen_route_) CheckClosed(value_count_ + 1, true);
    CheckValues();
    CloseRecordFile(listing_);
    Check(sites_.close_first);
    CloseRecordFile(data_);
    Check(sites_.close_data);
    return out_.findings();
  }

 private:
  void Check(std::uint16_t site) { CheckIo({unit_, site}); }

  // Values are numbered from 1 and records from 0, hence the minus one. The seek moves the data
  // file's position, so a reader that goes through in order must seek back first. `number` must
  // lie within 1 to value_count_.
  std::int16_t ValueAt(std::int64_t number) {
    SeekRecord(data_, number - 1);
    Check(sites_.read_value);
    RouteValueBytes bytes;
    ReadRecord(data_, bytes);
    Check(sites_.read_value);
    return DecodeRouteValue(bytes);
  }

  void Begin(FindingCode code) {
    out_.SetLine(lines_.line().view());
    out_.BeginFinding(code, line_number_);
  }

  // Reports at most one finding for a field. `split` counts only when there is no other fault, so
  // the kNone case of the switch is reached just for a split name.
  void FieldFault(std::string_view field, TokenFault fault, bool split) {
    if (fault == TokenFault::kNone && !split) return;
    Begin(FindingCode::kListingField);
    out_.Say(field);
    switch (fault) {
      case TokenFault::kEmpty:
        out_.Say(texts::kFieldEmpty);
        break;
      case TokenFault::kSeparator:
        out_.Say(texts::kFieldSeparator);
        break;
      case TokenFault::kTooLong:
        out_.Say(texts::kFieldTooLong);
        break;
      case TokenFault::kNone:
        out_.Say(texts::kFieldSplit);
        break;
    }
    out_.Say(texts::kNotRoutepaks);
    out_.EndMessage();
  }

  // The route before, whose values end in front of `next_start`: closed by a 0 unless
  // it has none.
  void CheckClosed(std::int64_t next_start, bool last) {
    // With route_start_ 5 and next_start 9 the route holds values 5 to 8, and value 8 has to be 0.
    // With equal starts it holds none, and reading next_start - 1 would test a value of an earlier
    // route, or value 0, which does not exist.
    if (next_start <= route_start_) return;
    if (ValueAt(next_start - 1) == 0) return;
    // The finding belongs to the earlier line route_line_, whose text is no longer at hand, so the
    // current line is taken away from the writer first.
    out_.SetLine({});
    out_.BeginFinding(FindingCode::kListingNotClosed, route_line_);
    out_.Say(texts::kRouteCode);
    out_.SayQuoted(route_code_.view());
    out_.Say(last ? texts::kListingUnclosedLast : texts::kListingUnclosed);
    out_.EndMessage();
  }

  void CheckLine() {
    // A line of the wrong shape cannot be split into fields. Returning here leaves the route
    // before as it was, so the next usable line is compared with that one.
    if (!lines_.ends_with_cr_lf() ||
        lines_.length() != static_cast<std::int64_t>(kListingLineSize)) {
      Begin(FindingCode::kListingLineShape);
      out_.Say(texts::kListingLineShape);
      out_.EndMessage();
      return;
    }
    ListingLine listing = ParseListingLine(lines_.line().view());
    // The same limits as the two start findings below, tested early because CheckClosed reads the
    // data file: a start of at most value_count_ + 1 keeps its read at or before the last value.
    bool usable = listing.start_parsed && listing.start_index >= route_start_ &&
                  listing.start_index <= value_count_ + 1;
    // The route before ends where this one starts: its closing 0 is said at its line,
    // in front of this line's findings.
    if (usable && seen_route_) CheckClosed(listing.start_index, false);
    FieldFault(texts::kListingCodeField, listing.code_fault, false);
    bool split =
        listing.name_fault == TokenFault::kNone && IsLeadByteAt(listing.name, listing.name.size());
    FieldFault(texts::kListingNameField, listing.name_fault, split);
    if (!listing.kind_parsed) {
      Begin(FindingCode::kListingField);
      out_.Say(texts::kKindField);
      out_.EndMessage();
    }
    if (!listing.start_parsed) {
      Begin(FindingCode::kListingField);
      out_.Say(texts::kStartField);
      out_.EndMessage();
      return;
    }
    // Starts may repeat (a route without values) but not fall. As route_start_ begins at 1, this
    // also catches a first start of 0 or less. The return keeps the bad start out of the state, so
    // later lines are not measured against it.
    if (listing.start_index < route_start_) {
      Begin(FindingCode::kListingStart);
      out_.Say(texts::kStartIs);
      out_.SayNumber(listing.start_index);
      out_.Say(texts::kStartBelow);
      out_.SayNumber(route_start_);
      out_.Say(texts::kStartBelowEnd);
      out_.EndMessage();
      return;
    }
    if (listing.start_index > value_count_ + 1) {
      Begin(FindingCode::kListingStart);
      out_.Say(texts::kStartIs);
      out_.SayNumber(listing.start_index);
      out_.Say(texts::kStartPast);
      out_.SayNumber(value_count_ + 1);
      out_.Say(texts::kStartPastEnd);
      out_.EndMessage();
      return;
    }
    // Values in front of the first route belong to no route. The start itself is usable, so there
    // is no return and the route is still taken as seen.
    if (!seen_route_ && listing.start_index > 1) {
      Begin(FindingCode::kListingDataBefore);
      out_.Say(texts::kDataBeforeFirst);
      out_.SayNumber(listing.start_index);
      out_.Say(texts::kDataBeforeFirstEnd);
      out_.EndMessage();
    }
    // Reached with a usable start even if the code, name or kind drew a finding: the start alone
    // carries the check on to the next line.
    seen_route_ = true;
    route_start_ = listing.start_index;
    route_line_ = line_number_;
    route_code_.Assign(listing.code);
  }

  // Every value as routepak writes one (0, or 1 to 32767), and no byte left over.
  void CheckValues() {
    // ValueAt may have left the position anywhere, so the pass starts again from the first record.
    // With no values there is no record to seek to, and ValueAt has not been called.
    if (value_count_ > 0) {
      SeekRecord(data_, 0);
      Check(sites_.read_value);
    }
    out_.SetLine({});
    for (std::int64_t number = 1; number <= value_count_; ++number) {
      RouteValueBytes bytes;
      ReadRecord(data_, bytes);
      Check(sites_.read_value);
      std::int16_t value = DecodeRouteValue(bytes);
      // An int16_t cannot exceed 32767, so the sign is the whole range test.
      if (value >= 0) continue;
      out_.BeginFinding(FindingCode::kDataValue, number, FindingUnit::kValue, data_name_.view());
      out_.Say(texts::kValueIs);
      out_.SayNumber(value);
      out_.Say(texts::kNegativeData);
      out_.EndMessage();
    }
    // The loop has consumed the whole records, so a byte still readable here is part of an
    // incomplete value; it is reported under the number after the last one.
    unsigned char byte = 0;
    std::uint32_t count = ReadBlock(data_, &byte, 1);
    Check(sites_.read_value);
    if (count == 0) return;
    out_.BeginFinding(FindingCode::kDataValue, value_count_ + 1, FindingUnit::kValue,
                      data_name_.view());
    out_.Say(texts::kOddData);
    out_.EndMessage();
  }

  std::uint16_t unit_;
  FileCheckSites sites_;
  PathText listing_name_;
  PathText data_name_;
  RecordFile listing_;
  RecordFile data_;
  // Built from listing_, unit_ and sites_, so it has to stay declared after them: members are
  // initialised in the order of declaration.
  ListingLineReader lines_{listing_, {unit_, sites_.read}};
  std::int64_t line_number_ = 0;
  std::int64_t value_count_ = 0;
  bool seen_route_ = false;
  std::int64_t route_start_ = 1;
  std::int64_t route_line_ = 0;
  ShortString<kRouteCodeCapacity + 2> route_code_;
  FindingWriter out_;
};

// One run of aliaschk on a table. Made anew for every run.
class AliasTableRun {
 public:
  AliasTableRun(std::uint16_t unit, std::string_view table, const FileCheckSites& sites,
                CodeTable& codes, ReportSink& report, const FindingCodeSet& ignored)
      : unit_(unit), sites_(sites), table_name_(table), codes_(codes), out_(report) {
    out_.Ignore(ignored);
  }

  std::int64_t Run() {
    ClearCodes(codes_);
    OpenRecordFileForReading(table_, table_name_.view(), 1);
    Check(sites_.open_first);
    std::int64_t size = RecordCount(table_);
    Check(sites_.count);
    // `size` is in bytes, as the table is opened with a record size of 1. The division drops an
    // incomplete record at the end, which is reported after the loop as line records + 1.
    std::int64_t records = size / kAliasRecordSize;
    for (std::int64_t index = 0; index < records; ++index) {
      std::uint32_t got = ReadBlock(table_, bytes_, kAliasRecordSize);
      Check(sites_.read);
      if (got < kAliasRecordSize) break;
      CheckRecord(index, records);
    }
    if (size % kAliasRecordSize != 0) {
      out_.BeginFinding(FindingCode::kTableLength, records + 1);
      out_.Say(texts::kTableLength);
      out_.SayNumber(size);
      out_.Say(texts::kTableLengthEnd);
      out_.EndMessage();
    }
    CloseRecordFile(table_);
    Check(sites_.close_first);
    return out_.findings();
  }

 private:
  void Check(std::uint16_t site) { CheckIo({unit_, site}); }

  // True when the bytes behind a string's length up to its capacity are all blanks.
  bool BlankFill(std::size_t length_at, std::size_t capacity) const {
    // With the length byte at 18, a length of 4 and a capacity of 9, bytes 23 to 27 are tested. A
    // length at or over the capacity leaves nothing to test and gives true.
    std::size_t length = bytes_[length_at];
    for (std::size_t i = length_at + 1 + length; i <= length_at + capacity; ++i) {
      if (bytes_[i] != ' ') return false;
    }
    return true;
  }

  void CheckField(std::int64_t line, std::string_view what, std::size_t length_at,
                  std::size_t capacity) {
    std::size_t length = bytes_[length_at];
    // The length byte can hold up to 255, so the view is cut at the capacity and does not run into
    // the bytes behind the field.
    std::string_view text(reinterpret_cast<const char*>(bytes_ + length_at + 1),
                          length <= capacity ? length : capacity);
    std::string_view fault;
    if (length == 0) {
      fault = texts::kRecordEmpty;
    } else if (length > capacity) {
      fault = texts::kRecordOverCapacity;
    } else if (text.find(' ') != std::string_view::npos ||
               text.find('\t') != std::string_view::npos) {
      fault = texts::kRecordSeparator;
    }
    // A fault of the length or text hides the fill finding, since the fill is only meaningful
    // behind a length from 1 to the capacity.
    if (!fault.empty()) {
      out_.BeginFinding(FindingCode::kTableField, line);
      out_.Say(what);
      out_.Say(fault);
      out_.EndMessage();
    } else if (!BlankFill(length_at, capacity)) {
      out_.BeginFinding(FindingCode::kTableFill, line);
      out_.Say(what);
      out_.Say(texts::kRecordFill);
      out_.EndMessage();
    }
  }

  // Works on bytes_, which Run has just filled. Index 0 is the header and sets station_count_ for
  // the later calls, so records must come in file order.
  void CheckRecord(std::int64_t index, std::int64_t records) {
    std::int64_t line = index + 1;  // aliaslst's listing line
    AliasRecord record;
    DecodeAliasRecord(bytes_, record);
    if (index == 0) {
      bool plain = record.kind == 0 && bytes_[3] == 0 && bytes_[18] == 0 &&
                   BlankFill(3, kAliasNameCapacity) && BlankFill(18, kAliasCodeCapacity);
      if (!plain) {
        out_.BeginFinding(FindingCode::kTableHeader, line);
        out_.Say(texts::kHeaderNotAliaspaks);
        out_.EndMessage();
      }
      // Kept even when it is out of range: a negative count makes the later records readings, one
      // too large makes them stations. The most it can be is the number of records behind the
      // header, 9 in a table of 10.
      station_count_ = record.number;
      if (record.number < 0 || record.number > records - 1) {
        out_.BeginFinding(FindingCode::kTableCount, line);
        out_.Say(texts::kHeaderCount);
        out_.SayNumber(record.number);
        if (record.number < 0) {
          out_.Say(texts::kHeaderCountNegative);
        } else {
          out_.Say(texts::kHeaderCountOver);
          out_.SayNumber(records - 1);
          out_.Say(texts::kHeaderCountOverEnd);
        }
        out_.EndMessage();
      }
      return;
    }
    bool station = index <= station_count_;
    // With a count of 3, records 1 to 3 are stations and record 4 is the first reading. The codes
    // are cleared once at that point, so a reading may repeat a station's code, and duplicates are
    // found only within each part.
    if (!station && !readings_) {
      readings_ = true;
      ClearCodes(codes_);
    }
    CheckField(line, texts::kRecordName, 3, kAliasNameCapacity);
    CheckField(line, texts::kRecordCode, 18, kAliasCodeCapacity);
    // Empty codes are not looked up, so that they are not reported as duplicates of one another.
    if (!record.code.empty()) {
      CheckSeenBefore(out_, FindingCode::kTableDuplicate, 0, codes_, record.code.view(), line,
                      texts::kCode, station ? texts::kSameStation : texts::kSameReading);
    }
  }

  std::uint16_t unit_;
  FileCheckSites sites_;
  PathText table_name_;
  CodeTable& codes_;
  RecordFile table_;
  AliasRecordBytes bytes_ = {};
  std::int64_t station_count_ = 0;
  bool readings_ = false;
  FindingWriter out_;
};

}  // namespace

std::int64_t CheckRouteFiles(std::uint16_t unit, std::string_view listing,
                             const FileCheckSites& sites, ReportSink& report,
                             const FindingCodeSet& ignored) {
  RouteFilesRun run(unit, listing, sites, report, ignored);
  return run.Run();
}

// `codes` is the caller's working storage: it is cleared at the start of the run, and whatever it
// held before is lost.
std::int64_t CheckAliasTable(std::uint16_t unit, std::string_view table,
                             const FileCheckSites& sites, CodeTable& codes, ReportSink& report,
                             const FindingCodeSet& ignored) {
  AliasTableRun run(unit, table, sites, codes, report, ignored);
  return run.Run();
}
