// Record files: fixed-size records at a record position. Each record is one model
// request (common/request_log.h); in the shipped coalesced mode the writes to a
// created file are gathered into large host writes and the reads of an opened file
// served from large blocks, with the same outcome as one host request per record.
// Failures are left pending in the run's status (common/io_status.h): while one is
// pending no record is transferred and no position is moved.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/host.h"

struct RecordFile {
  HostHandle handle = kNoHandle;
  bool open = false;
  std::uint16_t record_size = 0;
};

// Opens the file at record 0, creating it where missing, held exclusively; an
// existing file is emptied with the other outputs (common/outputs.h).
// With `fresh`, as CreateText: the file must be new.
void CreateRecordFile(RecordFile& file, std::string_view name, std::uint16_t record_size,
                      bool fresh = false);
// Opens an existing file at record 0 for reading only (a read-only file opens too),
// held shared while it is open: no run can write it, and a file another run is
// writing is not opened (32).
void OpenRecordFileForReading(RecordFile& file, std::string_view name, std::uint16_t record_size);
// Transfer exactly one record of record_size bytes at the current position and move
// on by one record; fewer bytes is error 100 on reading and 101 on writing.
void ReadRecord(RecordFile& file, unsigned char* record);
void WriteRecord(RecordFile& file, const unsigned char* record);
// Writes the `count` records at `records` (back to back) as that many WriteRecord calls
// in a row would, with the same outcome under any failure (the records behind a failed
// one are not transferred), handed to the request log in one call where it can take
// them so.
void WriteRecords(RecordFile& file, const unsigned char* records, std::uint32_t count);
// Reads up to `size` bytes at the current position into `bytes` and moves past them,
// whatever the record size; returns how many arrived: fewer than `size` only at the
// end of the file or on a failure (which is left pending).
std::uint32_t ReadBlock(RecordFile& file, unsigned char* bytes, std::uint32_t size);
// Moves to the start of record `n` (not compared with the length of the file).
void SeekRecord(RecordFile& file, std::int64_t n);
// Number of whole records in the file; the position is left where it was.
std::int64_t RecordCount(RecordFile& file);
void CloseRecordFile(RecordFile& file);
// The records of `file` reach the host before the bytes of the run's other outputs
// (common/request_log.h): for a file another output points into, so that at any moment
// (a kill included) no entry of the other points past the records written.
void WriteBeforeOtherOutputs(const RecordFile& file);
