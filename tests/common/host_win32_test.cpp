// The Windows host backend where it differs from the POSIX one: its error numbers
// (a full disk cannot be had on demand here, so the conversion is checked directly),
// a pipe nobody reads, the NUL device, and file identity under Windows spellings.
#ifdef _WIN32
#include "host/host_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "common/io.h"
#include "frame/prologue.h"
#include "host/host.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

struct ErrorCase {
  unsigned long code;
  bool writing;
  HostError error;
};

TEST(HostWin32Test, Win32CodesBecomeTheToolsNumbers) {
  const ErrorCase cases[] = {
      {ERROR_FILE_NOT_FOUND, false, 2},
      {ERROR_PATH_NOT_FOUND, false, 3},
      {ERROR_TOO_MANY_OPEN_FILES, false, 4},
      {ERROR_ACCESS_DENIED, true, 5},
      {ERROR_INVALID_HANDLE, false, 6},
      {ERROR_INVALID_ACCESS, false, 12},
      {ERROR_SHARING_VIOLATION, false, 32},
      {ERROR_HANDLE_DISK_FULL, true, 101},
      {ERROR_DISK_FULL, true, 101},
      {ERROR_DISK_FULL, false, 162},
      {ERROR_FILENAME_EXCED_RANGE, false, 3},
      {ERROR_INVALID_NAME, true, 3},
      {ERROR_NEGATIVE_SEEK, false, 12},
      {ERROR_BROKEN_PIPE, true, 162},
      {ERROR_NO_DATA, true, 162},
      {ERROR_OPERATION_ABORTED, false, 162},
      {ERROR_NOT_ENOUGH_QUOTA, true, 162},
      {ERROR_SUCCESS, false, 162},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(HostErrorFromWin32(c.code, c.writing), c.error)
        << "Win32 code " << c.code << (c.writing ? " on a write" : "");
  }
}

// On a file already open, "not found" is never "absent": only the existence test by
// name may say that. The other numbers are those of a call by name.
TEST(HostWin32Test, NotFoundOnAnOpenFileIsAGeneralFailure) {
  const ErrorCase cases[] = {
      {ERROR_FILE_NOT_FOUND, false, 162}, {ERROR_PATH_NOT_FOUND, true, 162},
      {ERROR_INVALID_NAME, false, 162},   {ERROR_SHARING_VIOLATION, false, 32},
      {ERROR_DISK_FULL, true, 101},       {ERROR_ACCESS_DENIED, true, 5},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(HostErrorFromWin32OnHandle(c.code, c.writing), c.error)
        << "Win32 code " << c.code << (c.writing ? " on a write" : "");
  }
}

// The frame ends the run on this answer (see HostEndForReaderGone).
TEST(HostWin32Test, WriteToAPipeNobodyReadsReportsTheReaderGone) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  CloseHandle(read_end);
  std::uint32_t done = 1;
  EXPECT_EQ(HostWrite(reinterpret_cast<HostHandle>(write_end), "x", 1, &done), kHostReaderGone);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(HostClose(reinterpret_cast<HostHandle>(write_end)), kHostOk);
}

TEST(HostWin32Test, ReadFromAPipeWhoseWriterIsGoneIsTheEnd) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(write_end, "ab", 2, &n, nullptr));
  CloseHandle(write_end);
  char buffer[8];
  std::uint32_t done = 0;
  const auto handle = reinterpret_cast<HostHandle>(read_end);
  EXPECT_EQ(HostRead(handle, buffer, sizeof buffer, &done), kHostOk);
  EXPECT_EQ(std::string(buffer, done), "ab");
  EXPECT_EQ(HostRead(handle, buffer, sizeof buffer, &done), kHostOk);
  EXPECT_EQ(done, 0u);
  HostClose(handle);
}

TEST(HostWin32Test, NulIsACharacterDeviceThatTakesEverything) {
  ASSERT_EQ(TakeIoStatus(), 0);
  TextStream stream;
  CreateText(stream, "NUL");
  ASSERT_EQ(TakeIoStatus(), 0);
  EXPECT_TRUE(stream.immediate) << "a character device gets each line at once";
  WriteText(stream, std::string(300, 'x'));
  WriteLineEnd(stream);
  CloseText(stream);
  EXPECT_EQ(TakeIoStatus(), 0);
}

TEST(HostWin32Test, SameFileFollowsWindowsSpellingsAndLinks) {
  TempDir dir;
  const fs::path file = dir.path() / "route.txt";
  WriteBytes(file, "5\r\n");
  WriteBytes(dir.path() / "copy.txt", "5\r\n");
  fs::create_directory(dir.path() / "sub");
  fs::create_hard_link(file, dir.path() / "sub" / "link.txt");
  const std::string base = NameBytes(dir.path());
  const struct {
    std::string other;
    bool same;
  } cases[] = {
      {base + "\\ROUTE.TXT", true},  // names are case-insensitive
      {base + "/sub/../route.txt", true}, {base + "\\sub\\link.txt", true},
      {base + "\\copy.txt", false},       {base + "\\missing.txt", false},
  };
  const auto same = [](const std::string& first, const std::string& second) {
    bool result = false;
    EXPECT_EQ(HostSameFile(first.c_str(), second.c_str(), &result), kHostOk) << second;
    return result;
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same(NameBytes(file), c.other), c.same) << c.other;
  }
  EXPECT_TRUE(same(base, base + "\\sub\\..")) << "directories too";
}

// A file and a pipe are no terminal: the tools' bytes reach them unchanged. Host text
// comes in the ANSI code page (932 under the test runner's Japanese locale).
TEST(HostWin32Test, FilesAndPipesAreNoTerminal) {
  TempDir dir;
  HANDLE file = CreateFileW((dir.path() / "f.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(HostTerminalOf(reinterpret_cast<HostHandle>(file)), HostTerminal::kNone);
  CloseHandle(file);
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  EXPECT_EQ(HostTerminalOf(reinterpret_cast<HostHandle>(write_end)), HostTerminal::kNone);
  CloseHandle(read_end);
  CloseHandle(write_end);
  if (GetACP() == 932) {
    const unsigned char path[] = {'A', 0x95, 0x5C, '/'};  // "A表/": 0x5C is a second byte
    char16_t units[4];
    ASSERT_EQ(HostTextToUtf16(path, 4, units), 3u);
    EXPECT_EQ(std::u16string(units, 3), u"A\u8868/");
    EXPECT_TRUE(HostIsLeadByte(0x95));
    EXPECT_FALSE(HostIsLeadByte('A'));
  }
}

// Where the host can give this process a console, text written to it in UTF-16 is
// there to be read back, character for character. The standard handles of the test
// (its pipes) are put back afterwards.
TEST(HostWin32Test, ConsoleTakesUtf16) {
  HANDLE saved[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                     GetStdHandle(STD_ERROR_HANDLE)};
  bool allocated = GetConsoleWindow() == nullptr && AllocConsole();
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  bool usable = console != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(console, &info);
  if (usable) {
    HostHandle handle = reinterpret_cast<HostHandle>(console);
    EXPECT_EQ(HostTerminalOf(handle), HostTerminal::kConsole);
    const std::u16string text = u"A\uFF71\u00E9B";  // "AｱéB", one cell each
    EXPECT_EQ(HostWriteConsole(handle, text.data(), static_cast<std::uint32_t>(text.size())), 0);
    wchar_t shown[4] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadConsoleOutputCharacterW(console, shown, 4, info.dwCursorPosition, &read));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(shown), read), text);
  }
  if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
  if (allocated) FreeConsole();
  SetStdHandle(STD_INPUT_HANDLE, saved[0]);
  SetStdHandle(STD_OUTPUT_HANDLE, saved[1]);
  SetStdHandle(STD_ERROR_HANDLE, saved[2]);
  if (!usable) GTEST_SKIP() << "no console that can be read back here";
}

}  // namespace
#endif  // _WIN32
