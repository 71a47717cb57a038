// aliaspak and aliaslst together: a table compiled from a source lists back as the
// header line followed by one line per alias, in source order.
#include <gtest/gtest.h>

#include <string>

#include "e2e/expect.h"
#include "support/files.h"
#include "support/sjis.h"
#include "support/tool_run.h"

namespace {

using namespace expect;

TEST(aliastable, ListsWhatWasCompiled) {
  TempDir dir;
  const std::string source = Lines({Sjis("1234 東京 2 15"), "1235 OSAKA 255 -32768", "",
                                    Sjis("J1 やまのて 1 100"), Sjis("J2 ちゅうおう")});
  WriteBytes(dir.path() / "A.TXT", source);
  RunResult compiled = Aliaspak(dir, {"A.TXT"});
  ASSERT_EQ(compiled.exit_code, 0) << Show(compiled.err);

  RunResult listed = Aliaslst(dir, {"TEVO_USD.DAT"});
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_EQ(Show(listed.err), Show(LstBanner()));
  // 1 + 4 lines: the header with the two station aliases, then every alias.
  EXPECT_EQ(Show(listed.out),
            Show(Listed("", "", 0, 2) + Listed("1234", Sjis("東京"), 2, 15) +
                 Listed("1235", "OSAKA", 255, -32768) + Listed("J1", Sjis("やまのて"), 1, 100) +
                 Listed("J2", Sjis("ちゅうおう"), 0, 0)));
}

}  // namespace
