// The lines of a route listing as they stand in the file, for the readers that hold
// them to what routepak writes (routelst, routechk): every line up to its LF, its CR
// LF line end noted, its whole length and its first 255 bytes. Read in blocks from a
// record file of 1-byte records opened by the caller, each read checked at `site`.
#pragma once

#include <cstdint>

#include "common/io.h"
#include "formats/route_files.h"
#include "frame/run.h"
#include "text/short_string.h"

class ListingLineReader {
 public:
  ListingLineReader(RecordFile& file, CheckSite site) : file_(file), site_(site) {}

  // The next line: the bytes up to a LF, which is consumed; a CR in front of the LF is
  // its line end with it. False when no byte is left.
  bool Read() {
    line_.Clear();
    length_ = 0;
    ends_with_cr_lf_ = false;
    int byte = NextByte();
    if (byte < 0) return false;
    int last = -1;
    for (; byte >= 0 && byte != kListingLineEnd[1]; byte = NextByte()) {
      line_.Append(static_cast<unsigned char>(byte));
      ++length_;
      last = byte;
    }
    if (byte == kListingLineEnd[1] && last == kListingLineEnd[0]) {
      ends_with_cr_lf_ = true;
      --length_;
      if (length_ < static_cast<std::int64_t>(line_.size())) line_.Truncate(line_.size() - 1);
    }
    return true;
  }

  const ShortText& line() const { return line_; }  // the first 255 bytes, no line end
  std::int64_t length() const { return length_; }  // the whole length, no line end
  bool ends_with_cr_lf() const { return ends_with_cr_lf_; }

 private:
  int NextByte() {
    if (position_ == count_) {
      if (ended_) return -1;
      count_ = ReadBlock(file_, block_, kTextBufferSize);
      CheckIo(site_);
      position_ = 0;
      if (count_ == 0) {
        ended_ = true;
        return -1;
      }
    }
    return block_[position_++];
  }

  RecordFile& file_;
  CheckSite site_;
  unsigned char block_[kTextBufferSize] = {};
  std::uint32_t count_ = 0;
  std::uint32_t position_ = 0;
  bool ended_ = false;
  ShortText line_;
  std::int64_t length_ = 0;
  bool ends_with_cr_lf_ = false;
};
