// The numbers a run ends with and the error numbers of the layer, named once.
//
// Exit codes: 0 a complete run, 1 a refusal, 2 a complete run of a lister or checker
// that found something, 120 a UTF-8 source that has no Shift-JIS form, 255 a keyboard
// break; any other code is the error number of a
// run-time error stop (which is why a run-time error 2 also ends with 2: its report line
// on standard output tells the two apart).
#pragma once

#include <cstdint>

inline constexpr int kExitComplete = 0;
inline constexpr int kExitRefusal = 1;
inline constexpr int kExitFindings = 2;
inline constexpr int kExitBreak = 255;
// A source in UTF-8 that cannot be converted to Shift-JIS (a character with no
// Shift-JIS form, a byte that is no UTF-8): the compiler stopped before writing.
inline constexpr int kExitUnconvertible = 120;

// Error numbers, in the tools' own numbering (what the run-time error report shows).
inline constexpr std::uint16_t kErrorFileNotFound = 2;
inline constexpr std::uint16_t kErrorPathNotFound = 3;
inline constexpr std::uint16_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint16_t kErrorAccessDenied = 5;
inline constexpr std::uint16_t kErrorInvalidHandle = 6;
inline constexpr std::uint16_t kErrorInvalidAccess = 12;
inline constexpr std::uint16_t kErrorSharingViolation = 32;
inline constexpr std::uint16_t kErrorFileExists = 80;  // a new output's name taken meanwhile
inline constexpr std::uint16_t kErrorDiskRead = 100;   // a short record read
inline constexpr std::uint16_t kErrorDiskWrite = 101;  // a short write: the disk is full
inline constexpr std::uint16_t kErrorFileNotOpen = 103;
inline constexpr std::uint16_t kErrorNotOpenForInput = 104;
inline constexpr std::uint16_t kErrorNotOpenForOutput = 105;
inline constexpr std::uint16_t kErrorGeneralFailure = 162;
