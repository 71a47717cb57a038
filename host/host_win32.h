// What the Windows host backend adds to host/host.h, for its own tests only: the
// conversion of Win32 error codes into the tools' error numbers.
#pragma once

#include "host/host.h"

// The tools' number for the Win32 failure `code` of a read or other call (`writing`
// false) or of a write. Codes below 100 are the MS-DOS numbers and pass unchanged;
// a full disk is 101 on a write; a name too long or malformed is 3 (path not found);
// a seek before the start is 12; everything else, including a write to a pipe nobody
// reads (as for the POSIX backend), is 162.
HostError HostErrorFromWin32(unsigned long code, bool writing);
// The same for a call on a file already open (a read, a write, a seek, an emptying, a
// close): "file not found" and "path not found" become 162 there, since only a call by
// name may find that a file is absent.
HostError HostErrorFromWin32OnHandle(unsigned long code, bool writing);
