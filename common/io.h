// The layer's I/O in one include: the run's status (common/io_status.h), text streams
// (common/text_stream.h), record files (common/record_file.h), the outputs emptied
// together (common/outputs.h), the file tests (common/file_tests.h) and the arguments
// (common/arguments.h). None of them ends the process; the tool frame (frame/run.h)
// does, from the status they leave.
//
// Error numbers (common/errors.h): 2 file not found, 3 path not found, 4 too many open
// files, 5 access denied, 100 disk read error (a short record read), 101 disk write
// error (disk full), 103 file not open, 104 not open for input, 105 not open for
// output; other numbers below 100 come from the host unchanged, 162 is a general
// failure.
#pragma once

#include "common/arguments.h"
#include "common/file_tests.h"
#include "common/io_status.h"
#include "common/record_file.h"
#include "common/text_stream.h"
