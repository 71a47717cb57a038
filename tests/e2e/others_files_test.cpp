// Files that are not the run's own: a file another program makes while the run waits,
// standard output sent into an output, FIFOs as the source and as an output, a bad
// setting full of control bytes. Nothing of anyone else's is emptied or removed, and
// nothing is waited on.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "e2e/expect.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;
namespace fs = std::filesystem;

const std::string kListing = "TEVO_USD.RT";
const std::string kData = "TEVO_URT.DAT";
const std::string kTable = "TEVO_USD.DAT";

const std::string kRouteSource = Lines({"# A1 AB 1", "1 2"});
const std::string kAliasSource = Lines({"1235 OSAKA"});

// Each output of the two compilers, with the source that reaches it.
struct OutputCase {
  const char* exe;
  std::string source;
  std::string output;
  std::string banner;
};
const OutputCase kOutputCases[] = {
    {ROUTEPAK_EXE, kRouteSource, kListing, RouteBanner()},
    {ROUTEPAK_EXE, kRouteSource, kData, RouteBanner()},
    {ALIASPAK_EXE, kAliasSource, kTable, PakBanner()},
};

// "<output> と同じファイルです。" behind the standard stream's name.
std::string SameAsStandardOutput(const std::string& output) {
  return Sjis("標準出力は ") + output + Sjis(" と同じファイルです。\r\n");
}

// Standard output that is an output file would get the run's announcements and its
// report mixed into the file's bytes: refused like two outputs that are one file, before
// anything is asked, created or emptied (the file holds what the redirection left).
TEST(OthersFiles, StandardOutputThatIsAnOutputIsRefused) {
  for (const OutputCase& c : kOutputCases) {
    SCOPED_TRACE(c.output);
    TempDir dir;
    WriteBytes(dir.path() / "S.TXT", c.source);
    ChildRun child = ToolChild(c.exe, dir, {"S.TXT"}, "y\r\ny\r\n");
    child.stdout_path = c.output;
    ExpectOutcome(::Run(child), dir, c.banner + SameAsStandardOutput(c.output), 1,
                  {{"S.TXT", c.source}, {c.output, ""}});
  }
}

// A bad setting is shown with its control bytes as <XX>, never sent to the terminal
// as they are, and a long value is cut behind 32 bytes with a mark.
TEST(OthersFiles, ABadSettingIsShownWithoutItsControlBytes) {
  const std::string long_value(40, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {"x\x1B[2Jy", "x<1B>[2Jy"},
      {"a\nb\rc\x7F", "a<0A>b<0D>c<7F>"},
      {long_value, std::string(32, 'a') + Sjis("…")},
  };
  for (const auto& [value, shown] : cases) {
    SCOPED_TRACE(Show(value));
    ScopedEnvironment setting("TEVO_ENCODING", value);
    TempDir dir;
    WriteBytes(dir.path() / "S.TXT", kRouteSource);
    ExpectOutcome(Routepak(dir, {"S.TXT"}), dir,
                  RouteBanner() + Sjis("環境変数 TEVO_ENCODING の値「") + shown +
                      Sjis("」は使えません。UTF-8 か Shift_JIS を指定してください。\r\n"),
                  1, {{"S.TXT", kRouteSource}});
  }
}

#ifndef _WIN32

// Writes `bytes` into the FIFO `path` as a program would that waits for its reader: it
// opens the FIFO only once a reader has it open (a reader that opens and closes it
// twice would lose them), gives up after ten seconds without one.
std::thread WriterOf(const fs::path& path, std::string bytes) {
  return std::thread([path, bytes] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
      fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
}

// A FIFO as the source is opened once and read like a pipe: its existence is tested
// without opening it, and its encoding decided as it is read, so the writer's bytes
// all reach the compiler, with or without a setting.
TEST(OthersFiles, AFifoSourceIsOpenedOnce) {
  for (const std::optional<std::string>& setting :
       {std::optional<std::string>(), std::optional<std::string>("Shift_JIS")}) {
    SCOPED_TRACE(setting.value_or("unset"));
    ScopedEnvironment environment("TEVO_ENCODING", setting);
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "S.TXT").c_str(), 0600), 0);
    std::thread writer = WriterOf(dir.path() / "S.TXT", kRouteSource);
    RunResult got = Routepak(dir, {"S.TXT"});
    writer.join();
    ExpectOutcome(got, dir, RouteBanner() + CreatedBoth(), 0,
                  {{kListing, Entry("A1", "AB", 1, 1)}, {kData, Values({1, 2})}});

    TempDir alias_dir;
    ASSERT_EQ(::mkfifo((alias_dir.path() / "A.TXT").c_str(), 0600), 0);
    writer = WriterOf(alias_dir.path() / "A.TXT", kAliasSource);
    got = Aliaspak(alias_dir, {"A.TXT"});
    writer.join();
    ExpectOutcome(got, alias_dir, PakBanner() + Created(kTable), 0,
                  {{kTable, Header(1) + Record(0, 0, "OSAKA", "1235")}},
                  Station("OSAKA") + Summary(kTable, 1));
  }
}

// A FIFO (or a socket) where an output belongs is no file the tools can write: refused
// before anything is announced, without waiting for a reader or writer of it.
TEST(OthersFiles, AFifoOutputIsRefusedWithoutWaiting) {
  for (const OutputCase& c : kOutputCases) {
    SCOPED_TRACE(c.output);
    TempDir dir;
    WriteBytes(dir.path() / "S.TXT", c.source);
    ASSERT_EQ(::mkfifo((dir.path() / c.output).c_str(), 0600), 0);
    ChildRun child = ToolChild(c.exe, dir, {"S.TXT"}, "y\r\ny\r\n");
    child.timeout_ms = 10000;
    ExpectOutcome(::Run(child), dir,
                  c.banner + c.output + Sjis(" は通常のファイルではないため、書き込めません。\r\n"),
                  1, {{"S.TXT", c.source}});
    struct stat info;
    ASSERT_EQ(::lstat((dir.path() / c.output).c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  }
}

// A file another program makes where the run found none, while the run waits for the
// answer about its other output: the run stops (80) at its creation, before anything
// is emptied; that file keeps its bytes and the old output its own.
TEST(OthersFiles, AFileThatAppearedMeanwhileIsNeverEmptied) {
  TempDir dir;
  WriteBytes(dir.path() / "S.TXT", kRouteSource);
  WriteBytes(dir.path() / kData, "old data");
  ChildRun child = ToolChild(ROUTEPAK_EXE, dir, {"S.TXT"}, "y\r\n");
  child.input_when_stderr_has = Asked(kData);
  child.meanwhile = [&dir] { WriteBytes(dir.path() / kListing, "theirs"); };
  ExpectOutcome(::Run(child), dir, RouteBanner() + Created(kListing) + Asked(kData), 80,
                {{"S.TXT", kRouteSource}, {kListing, "theirs"}, {kData, "old data"}},
                Report("080 at 0002:0006"));
}

// The source is judged and then read through one handle: a file renamed over its
// name while the run waits for an answer changes nothing of what is read (here a
// UTF-8 file that would have gone into the outputs as it is, judged as Shift-JIS).
TEST(OthersFiles, ASourceRenamedOverAfterItsJudgementIsNotRead) {
  TempDir dir;
  WriteBytes(dir.path() / "S.TXT", kRouteSource);
  WriteBytes(dir.path() / kData, "old data");
  const std::string other = "# A1 \xF0\xA0\xAE\xB7 1\r\n9\r\n";
  ChildRun child = ToolChild(ROUTEPAK_EXE, dir, {"S.TXT"}, "y\r\n");
  child.input_when_stderr_has = Asked(kData);
  child.meanwhile = [&dir, &other] {
    WriteBytes(dir.path() / "NEW.TXT", other);
    fs::rename(dir.path() / "NEW.TXT", dir.path() / "S.TXT");
  };
  ExpectOutcome(::Run(child), dir, RouteBanner() + Created(kListing) + Asked(kData), 0,
                {{"S.TXT", other}, {kListing, Entry("A1", "AB", 1, 1)}, {kData, Values({1, 2})}});
}

// A source in UTF-8 through a pipe (a FIFO here) is decided by its mark as it is
// read; a byte behind it that is no UTF-8 stops the run after its outputs were made,
// and the stop says they are left unfinished, not that nothing was written.
TEST(OthersFiles, AStopWhileWritingSaysTheOutputsAreUnfinished) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "S.TXT").c_str(), 0600), 0);
  std::thread writer = WriterOf(dir.path() / "S.TXT", "\xEF\xBB\xBF# A1 AB 1\r\n1 2\r\n\xFF\r\n");
  RunResult got = Routepak(dir, {"S.TXT"});
  writer.join();
  // The first block holds the whole source: its fault is met before its first line.
  ExpectOutcome(got, dir,
                RouteBanner() + CreatedBoth() +
                    Sjis("S.TXT を UTF-8 のテキストとして読みます。TEVO のファイルには "
                         "Shift_JIS で書き込みます。\r\n") +
                    Sjis("[エラー] S.TXT: line No.    3: UTF-8 として読めないバイト 0xFF "
                         "があります。出力ファイルは書きかけのまま終了します。ファイルを "
                         "UTF-8 で保存し直してください。\r\n"),
                120, {{kListing, ""}, {kData, ""}});
}

#endif

}  // namespace
