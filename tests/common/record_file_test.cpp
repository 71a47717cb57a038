// Record files: whole records per host request, RecordCount, seeking, and the
// failure numbers of opening, creating, reading and closing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>

#include "common/io.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// Not a divisor of 128, so a 128-byte block ends inside a record: four whole records take 112
// bytes and 16 are left over.
constexpr std::uint16_t kSize = 28;
using Record = std::array<unsigned char, kSize>;

// `length` bytes numbered 0, 1, 2, ... (mod 251, so no record repeats another).
std::string Numbered(std::size_t length) {
  // Each byte depends on its offset alone, so a shorter result is a prefix of a longer one, and
  // Numbered(156).substr(128) is exactly what a file of 300 such bytes holds at offsets 128 to
  // 155.
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

std::string AsString(const Record& record) {
  // The explicit size keeps zero bytes in the string, which lets a record be compared with
  // ReadBytes and Numbered.
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

Record Filled(unsigned char byte) {
  Record record;
  record.fill(byte);
  return record;
}

class RecordFileTest : public ::testing::Test {
 protected:
  // The I/O status is shared by all calls and stays pending until TakeIoStatus fetches and clears
  // it, so one left by an earlier test would be blamed on the first call here. A failed ASSERT in
  // SetUp keeps the test body from running.
  void SetUp() override { ASSERT_EQ(TakeIoStatus(), 0) << "a failure was left pending"; }
  fs::path Path(const char* name) const { return dir_.path() / name; }
  TempDir dir_;
};

// The expected count is length / record_size rounded down: 83 / 28 gives 2, and one byte more
// gives 3.
struct CountCase {
  std::size_t length;
  std::uint16_t record_size;
  std::int64_t count;
};

TEST_F(RecordFileTest, RecordCountCountsWholeRecordsAndKeepsThePosition) {
  const CountCase cases[] = {
      {0, kSize, 0},  {56, kSize, 2}, {60, kSize, 2}, {83, kSize, 2},
      {84, kSize, 3}, {27, kSize, 0}, {60, 1, 60},
  };
  for (const CountCase& c : cases) {
    const fs::path file = Path("table.dat");
    const std::string bytes = Numbered(c.length);
    WriteBytes(file, bytes);
    RecordFile records;
    OpenRecordFileForReading(records, file.string(), c.record_size);
    ASSERT_EQ(TakeIoStatus(), 0) << c.length;
    unsigned char record[kSize] = {};
    // Only files with at least two records are moved, so the count is asked at record 1 there and
    // at record 0 in the others.
    if (c.count >= 2) {
      ReadRecord(records, record);  // move to record 1 first
      ASSERT_EQ(TakeIoStatus(), 0);
    }
    EXPECT_EQ(RecordCount(records), c.count) << c.length << " bytes";
    // A count that left the position at the end of the file would make the read below fail with
    // 100.
    EXPECT_EQ(RecordCount(records), c.count) << c.length << " bytes, asked again";
    EXPECT_EQ(TakeIoStatus(), 0);
    // The next read continues where the position was before the count.
    const std::size_t next = c.count >= 2 ? c.record_size : 0;
    ReadRecord(records, record);
    if (next + c.record_size <= c.length) {
      EXPECT_EQ(TakeIoStatus(), 0);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(record), c.record_size),
                bytes.substr(next, c.record_size))
          << c.length << " bytes";
    } else {
      EXPECT_EQ(TakeIoStatus(), 100) << c.length << " bytes";
    }
    CloseRecordFile(records);
    EXPECT_EQ(TakeIoStatus(), 0);
  }
}

TEST_F(RecordFileTest, ShortOrMissingRecordIsReadError100) {
  const fs::path file = Path("table.dat");
  // One whole record and two bytes of a second.
  WriteBytes(file, Numbered(kSize + 2));
  RecordFile records;
  OpenRecordFileForReading(records, file.string(), kSize);
  Record record{};
  ReadRecord(records, record.data());
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(AsString(record), Numbered(kSize));
  ReadRecord(records, record.data());  // two bytes left
  EXPECT_EQ(TakeIoStatus(), 100);
  ReadRecord(records, record.data());  // at the very end
  EXPECT_EQ(TakeIoStatus(), 100);
  CloseRecordFile(records);
  EXPECT_EQ(TakeIoStatus(), 0);
}

// A block read takes what is there, whatever the record size: the rest of the file at
// its end, nothing after it, with no failure; a closed file is 103.
TEST_F(RecordFileTest, ReadBlockTakesWhatIsLeft) {
  const fs::path file = Path("table.dat");
  WriteBytes(file, Numbered(300));
  RecordFile records;
  OpenRecordFileForReading(records, file.string(), kSize);
  unsigned char block[128];
  // The 300 bytes go in steps of 128, 28, 128 and 16, reaching offsets 128, 156, 284 and 300.
  // Block and record reads share one position, so each continues where the other stopped.
  EXPECT_EQ(ReadBlock(records, block, 128), 128u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 128), Numbered(128));
  ReadRecord(records, block);  // bytes 128 to 155, one record
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), kSize), Numbered(156).substr(128));
  EXPECT_EQ(ReadBlock(records, block, 128), 128u);
  EXPECT_EQ(ReadBlock(records, block, 128), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 16), Numbered(300).substr(284));
  EXPECT_EQ(ReadBlock(records, block, 128), 0u);
  EXPECT_EQ(TakeIoStatus(), 0);
  CloseRecordFile(records);
  EXPECT_EQ(TakeIoStatus(), 0);
  // The result is 0 here as at the end of the file; only the status tells the two apart.
  EXPECT_EQ(ReadBlock(records, block, 128), 0u);
  EXPECT_EQ(TakeIoStatus(), 103);
}

TEST_F(RecordFileTest, WriteSeekAndRewriteTheHeader) {
  const fs::path file = Path("table.dat");
  // At 30 bytes this is longer than one record, so a create that failed to empty the file would
  // show a count of 1 below.
  WriteBytes(file, "old contents that must go away");
  RecordFile records;
  CreateRecordFile(records, file.string(), kSize);
  ASSERT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(RecordCount(records), 0) << "an existing file is emptied";
  const Record header = Filled('H');
  const Record body = Filled('B');
  const Record final_header = Filled('F');
  WriteRecord(records, header.data());
  WriteRecord(records, body.data());
  WriteRecord(records, body.data());
  // Going back to record 0 makes the next write replace the header in place. The count after it is
  // still 3, since it follows the file's length and not the position, which is then 1.
  SeekRecord(records, 0);
  WriteRecord(records, final_header.data());
  EXPECT_EQ(RecordCount(records), 3);
  CloseRecordFile(records);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(ReadBytes(file), AsString(final_header) + AsString(body) + AsString(body));
}

TEST_F(RecordFileTest, SeekPastTheEndWritesThere) {
  const fs::path file = Path("table.dat");
  RecordFile records;
  CreateRecordFile(records, file.string(), 2);
  // Record 3 of two bytes starts at offset 6. The gap reads back as six zero bytes, and the file
  // ends up 8 bytes long.
  SeekRecord(records, 3);
  const unsigned char pair[2] = {0xAB, 0xCD};
  WriteRecord(records, pair);
  CloseRecordFile(records);
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(ReadBytes(file), std::string(6, '\0') + "\xAB\xCD");
}

TEST_F(RecordFileTest, ReadOnlyFileOpensOnlyForReading) {
  const fs::path file = Path("table.dat");
  const std::string bytes = Numbered(2 * kSize);
  WriteBytes(file, bytes);
  // The refusal depends on the test running as an ordinary user: on POSIX systems root may write
  // in spite of the permission bits.
  fs::permissions(file,  // read-only
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  RecordFile records;
  CreateRecordFile(records, file.string(), kSize);
  EXPECT_EQ(TakeIoStatus(), 5);
  EXPECT_FALSE(records.open);
  EXPECT_EQ(ReadBytes(file), bytes) << "a refused file is left as it was";

  // The same RecordFile is used again, so a refused create must leave it fit for another open.
  OpenRecordFileForReading(records, file.string(), kSize);
  ASSERT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(RecordCount(records), 2);
  Record record{};
  ReadRecord(records, record.data());
  EXPECT_EQ(TakeIoStatus(), 0);
  EXPECT_EQ(AsString(record), bytes.substr(0, kSize));
  CloseRecordFile(records);
  EXPECT_EQ(TakeIoStatus(), 0);
}

TEST_F(RecordFileTest, FailedOpensLeaveTheFileClosed) {
  RecordFile records;
  // The numbers keep the causes apart: 3 for a missing directory, 2 for a missing file in an
  // existing directory, 5 for a directory where a file is expected.
  CreateRecordFile(records, Path("nodir/table.dat").string(), kSize);
  EXPECT_EQ(TakeIoStatus(), 3);
  EXPECT_FALSE(fs::exists(Path("nodir")));
  OpenRecordFileForReading(records, Path("missing.dat").string(), kSize);
  EXPECT_EQ(TakeIoStatus(), 2);
  OpenRecordFileForReading(records, Path("nodir/table.dat").string(), kSize);
  EXPECT_EQ(TakeIoStatus(), 3);
  fs::create_directory(Path("sub"));
  OpenRecordFileForReading(records, Path("sub").string(), kSize);
  EXPECT_EQ(TakeIoStatus(), 5);

  Record record{};
  // After four failed opens in a row the read must find the file closed, not some half-open state.
  ReadRecord(records, record.data());
  EXPECT_EQ(TakeIoStatus(), 103);
}

TEST_F(RecordFileTest, ClosedFileIsError103) {
  const fs::path file = Path("table.dat");
  RecordFile records;
  CreateRecordFile(records, file.string(), kSize);
  CloseRecordFile(records);
  ASSERT_EQ(TakeIoStatus(), 0);

  const Record record = Filled('x');
  // Closing twice is a failure too, not a silent no-op. Each status is taken before the next call,
  // so every 103 belongs to the call just above it.
  CloseRecordFile(records);
  EXPECT_EQ(TakeIoStatus(), 103);
  WriteRecord(records, record.data());
  EXPECT_EQ(TakeIoStatus(), 103);
  SeekRecord(records, 0);
  EXPECT_EQ(TakeIoStatus(), 103);
  // The returned count is ignored; the status alone is checked.
  RecordCount(records);
  EXPECT_EQ(TakeIoStatus(), 103);
  EXPECT_EQ(ReadBytes(file), "");
}

TEST_F(RecordFileTest, FullDeviceIsWriteError101) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no full device";
#endif
  RecordFile records;
  // On Linux this device opens normally and refuses every write for lack of space, so the create
  // succeeds and the failure falls on the write.
  CreateRecordFile(records, "/dev/full", kSize);
  ASSERT_EQ(TakeIoStatus(), 0);
  const Record record = Filled('x');
  WriteRecord(records, record.data());
  EXPECT_EQ(TakeIoStatus(), 101);
  // The 101 has already been taken, so the 0 below is the close's own result: a failed write
  // leaves the file open and able to be closed.
  CloseRecordFile(records);
  EXPECT_EQ(TakeIoStatus(), 0);
}

}  // namespace
