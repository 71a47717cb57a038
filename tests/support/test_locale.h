// The locale a test program runs in, and every tool it starts unless a test sets its
// own: the C locale's character set (the Shift-JIS bytes on every standard stream that
// is no terminal, whatever the machine's or the CI's LANG says) and Japanese messages
// (the Japanese --help). Set when the program starts, before the first test; other
// programs a test starts keep the C locale's messages (LANG=C).
#pragma once

#include <cstdlib>

namespace test_locale {

struct TestLocale {
  TestLocale() {
#ifndef _WIN32
    ::unsetenv("LC_ALL");
    ::unsetenv("LANGUAGE");
    ::setenv("LANG", "C", 1);
    ::setenv("LC_CTYPE", "C", 1);
    ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
#endif
  }
};
inline const TestLocale kTestLocale;

}  // namespace test_locale
