// routepak and aliaspak before the first announcement or question: two outputs that
// are one file are refused, every output is tested first (a directory in its place
// stops the run before anything is said), and a "no such file" from a call on an output
// already open is no absence. Each case is compared whole: standard output, standard
// error, exit code and every file left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/expect.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;
namespace fs = std::filesystem;

const std::string kListing = "TEVO_USD.RT";
const std::string kData = "TEVO_URT.DAT";
const std::string kTable = "TEVO_USD.DAT";
const std::string kSource = "# A1 NAME 1\r\n5\r\n";

std::string OneFile(const std::string& dir) {
  return Sjis(dir + kData + " は " + dir + kListing + " と同じファイルです。\r\n");
}

// The data file under the listing's name, through a link: refused before anything is
// asked, created or emptied, whether the listing exists or not (a link to a missing
// file would create the listing), with exit code 1. The answers typed ahead are never
// read.
TEST(Outputs, TwoOutputsThatAreOneFileAreRefused) {
  struct Case {
    const char* what;
    bool symbolic;
    std::optional<std::string> listing;  // the listing's old bytes, if it exists
    std::string dir;
  };
  const Case cases[] = {
      {"link to a missing listing", true, std::nullopt, ""},
      {"link to an old listing", true, "old listing", ""},
      {"link in the source's directory", true, std::nullopt, "sub/"},
      {"hard link", false, "old listing", ""},
      {"hard link in the source's directory", false, "old listing", "sub/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    if (c.symbolic) continue;  // std::filesystem makes no symbolic links on Windows
#endif
    TempDir dir;
    WriteBytes(dir.path() / (c.dir + "r.txt"), kSource);
    Files files{{c.dir + "r.txt", kSource}};
    if (c.listing) {
      WriteBytes(dir.path() / (c.dir + kListing), *c.listing);
      files[c.dir + kListing] = *c.listing;
    }
    if (c.symbolic) {
      fs::create_symlink(kListing, dir.path() / (c.dir + kData));  // no file of the snapshot
    } else {
      fs::create_hard_link(dir.path() / (c.dir + kListing), dir.path() / (c.dir + kData));
      files[c.dir + kData] = *c.listing;
    }
    ExpectOutcome(Routepak(dir, {c.dir + "r.txt"}, "Y\r\nY\r\n"), dir,
                  RouteBanner() + OneFile(c.dir), 1, files);
    if (c.symbolic) {
      EXPECT_TRUE(fs::is_symlink(dir.path() / (c.dir + kData)));
    }
  }
}

// A directory in place of either output, the other missing or old: the existence test
// of that output fails with 5 and the run stops there, before it announces or asks
// anything. Likewise aliaspak's one output.
TEST(Outputs, EveryOutputIsTestedBeforeTheFirstAnnouncement) {
  struct Case {
    std::string directory;  // the output that is a directory
    bool other_old;         // the other output exists
  };
  const Case cases[] = {{kListing, false}, {kListing, true}, {kData, false}, {kData, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory + (c.other_old ? ", the other old" : ", the other missing"));
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", kSource);
    fs::create_directory(dir.path() / c.directory);
    Files files{{"r.txt", kSource}};
    const std::string other = c.directory == kListing ? kData : kListing;
    if (c.other_old) {
      WriteBytes(dir.path() / other, "old");
      files[other] = "old";
    }
    ExpectOutcome(Routepak(dir, {"r.txt"}, "Y\r\n"), dir, RouteBanner(), 5, files,
                  Report("005 at 0001:0006"));
  }
  TempDir dir;
  WriteBytes(dir.path() / "a.txt", "1 A 1 1\r\n");
  fs::create_directory(dir.path() / kTable);
  ExpectOutcome(Aliaspak(dir, {"a.txt"}, "Y\r\n"), dir, PakBanner(), 5, {{"a.txt", "1 A 1 1\r\n"}},
                Report("005 at 0001:0006"));
}

#ifdef ENOENT_ONCE_LIBRARY
// Sets an environment variable for the children started while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The tool with the first flock or fstat on one file failing with "no such file".
RunResult RunWithEnoent(const char* exe, const TempDir& dir, const std::string& fault,
                        const std::string& input) {
  ScopedVariable preload("LD_PRELOAD", ENOENT_ONCE_LIBRARY);
  ScopedVariable which("TEVO_TEST_ENOENT_ONCE", fault);
  // A tool built with the address sanitizer would refuse a library loaded before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  ScopedVariable sanitizer("ASAN_OPTIONS",
                           std::string(asan == nullptr ? "" : asan) + ":verify_asan_link_order=0");
  return Run(ToolChild(exe, dir, {"r.txt"}, input));
}

// The existence test opens the file and then takes its hold and its kind: a "no such
// file" there comes from a file already open, so it is a general failure (162), not an
// absence. Were it taken for one, the old output would be announced as new and written
// over without a question.
TEST(Outputs, NotFoundFromAnOpenOutputIsNoAbsence) {
  for (const std::string call : {"flock", "fstat"}) {
    SCOPED_TRACE(call);
    TempDir dir;
    WriteBytes(dir.path() / "r.txt", kSource);
    WriteBytes(dir.path() / kListing, "old listing");
    WriteBytes(dir.path() / kData, "old data");
    ExpectOutcome(RunWithEnoent(ROUTEPAK_EXE, dir, call + ":" + kData, "Y\r\nY\r\n"), dir,
                  RouteBanner(), 162,
                  {{"r.txt", kSource}, {kListing, "old listing"}, {kData, "old data"}},
                  Report("162 at 0001:0006"));
    TempDir other;
    WriteBytes(other.path() / "r.txt", "1 A 1 1\r\n");
    WriteBytes(other.path() / kTable, "old table");
    ExpectOutcome(RunWithEnoent(ALIASPAK_EXE, other, call + ":" + kTable, "Y\r\n"), other,
                  PakBanner(), 162, {{"r.txt", "1 A 1 1\r\n"}, {kTable, "old table"}},
                  Report("162 at 0001:0006"));
  }
}

// The judging pass asks the opened source what it is (a file on a disk is judged whole,
// a pipe by its mark): a failure of that question stops the run like any other failed
// request, at the pass's open, before anything is asked or created. Taken for a pipe,
// the UTF-8 source would be read as Shift-JIS and its bytes written as they are.
TEST(Outputs, AFailedQuestionOfTheJudgingPassStops) {
  const std::string utf8 = "# A1 \xE6\x9D\xB1\xE4\xBA\xAC 1\r\n1 2\r\n";
  TempDir dir;
  WriteBytes(dir.path() / "r.txt", utf8);
  // The existence test's fstat, the judging open's, then the question of its kind.
  ExpectOutcome(RunWithEnoent(ROUTEPAK_EXE, dir, "fstat:r.txt@3", ""), dir, RouteBanner(), 162,
                {{"r.txt", utf8}}, Report("162 at 0002:0015"));
}
#endif

}  // namespace
