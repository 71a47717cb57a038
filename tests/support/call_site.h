// The place in a test's source that called a test helper, so that the helper reports
// a failure at the caller's line.
#pragma once

// What std::source_location gives, built on __builtin_FILE and __builtin_LINE, which
// GCC and Clang both have: Clang 14 cannot compile the <source_location> of GCC's
// standard library (it lacks __builtin_source_location), and the suite builds with both.
class CallSite {
 public:
  // The caller's file and line when used as a default argument
  // (`CallSite where = CallSite::Current()`), like std::source_location::current().
  static constexpr CallSite Current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return CallSite(file, line);
  }
  // The source file's name as the compiler was given it.
  constexpr const char* file_name() const { return file_; }
  // The line, from 1.
  constexpr unsigned line() const { return line_; }

 private:
  constexpr CallSite(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};
