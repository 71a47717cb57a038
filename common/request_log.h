// The requests of the shared layer on their way to the host.
//
// The layer's text streams and record files are defined by a model of one host
// request per record and per 128-byte block: that model fixes what every file holds at
// every moment of a run, and so after any failure. This unit hands the host those
// requests either one by one as the model issues them (RequestMode::kModel), or
// coalesced (RequestMode::kCoalesced): writes to the files the layer created and to a
// standard output that is no character device are appended to a log in memory and
// played as one large write per file; reads of opened files take large blocks and serve
// the model's requests from them. Whatever the mode, every observable outcome is the
// model's: each file's bytes, standard output, standard error, the exit code and the
// location of the run-time error report. The model mode is coalesced with nothing
// adopted: the mode is looked at only where a file would be adopted (AdoptForWriting,
// AdoptForReading), so in it every request goes to the host as it comes and the log
// stays empty.
//
// Every model request goes to the host through this unit. It is numbered, from 1 in each
// run, in the order the model issues it; the requests the host call in progress carries
// are told by Carried, so that a test host can fail exactly the request the model would.
//
// The log is played before every request that goes to the host on its own (an open, a
// close, a seek, a read that needs the host, a delivery to the error channel or to a
// terminal), when it is full, and at the end of the run. A played host call that
// fails (an error, or a short write) is the model's failure at the request in which it
// stopped: nothing is issued again. The model's outcome there is restored in the files:
// the files the layer created are cut back to the length the model leaves there and
// later requests are dropped; the call returns that failure (Result::played) for the
// layer above to apply. A failed block read is the model's failure at the read that
// asked. This unit never ends the process and calls nothing above it.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "text/bytes.h"

enum class RequestMode : std::uint8_t { kModel, kCoalesced };

// Chooses how the requests reach the host, for every run that starts afterwards (set it
// before StartTool); the run in progress keeps its mode. The tools start in the mode the
// build chose (TEVO_REQUEST_MODE). ChosenRequestMode is the mode the next run takes.
void SetRequestMode(RequestMode mode);
RequestMode ChosenRequestMode();

namespace request_log {

// A played write that failed: the model's failure at the earliest failing request.
// `error` is 0 when no play failed; kHostBreak is a keyboard break that cut the play
// there, kHostReaderGone a pipe whose reader went away.
struct PlayedFailure {
  std::uint16_t error = 0;
  std::uint32_t number = 0;  // the model request that failed
  bool checked = false;      // a CheckIo followed the request: the model stopped there
  std::uint16_t unit = 0;    // that CheckIo's location (when checked)
  std::uint16_t site = 0;
  bool on_output = false;         // the request was a delivery of standard output
  HostHandle handle = kNoHandle;  // the file (or standard output) it went to
  // Bytes standard output held undelivered when the model made the request, and where
  // they are now: `held_bytes`, or (when null) the start of the stream's own buffer.
  std::uint32_t held = 0;
  const unsigned char* held_bytes = nullptr;
};

// The outcome of one model request: the host's answer for it, and the failure of a
// play that went before it. When the play failed and the model stopped there (checked,
// a break, a reader gone), the request itself was not made.
struct Result {
  HostError error = kHostOk;
  PlayedFailure played;
};

// Starts a run: the log is empty, no handle is known, numbering restarts.
void Reset();

// Takes `handle`, a file the layer has just created or emptied (length 0, position 0),
// as one whose writes may be logged; `output` marks the standard output stream, which
// has no position and is never cut back.
void AdoptForWriting(HostHandle handle, bool output);
// Gives up logging the writes of `handle`, adopted for writing, while none has been
// logged: they go to the host one by one from here, as for a file never adopted (a
// standard output that is to convert, common/text_stream.h DeliverUtf8).
void DisownForWriting(HostHandle handle);
// Takes `handle`, a file opened for reading, as one whose reads may take large blocks.
void AdoptForReading(HostHandle handle);
// Makes every play write the logged requests of `handle` before those of the other
// files (standard output is always played last): for a file that another output
// points into, so that a run killed during a play never leaves the pointing file
// ahead of it. For the rest of the run; the files are played in the order they were
// emptied otherwise.
void PlayBeforeOtherFiles(HostHandle handle);

// The model requests that go to the host on their own: an open, a create, the naming of
// a file created new, an emptying, an existence and an identity test. Each plays the
// log first; when a played request failed and the model stopped there (see Result), or
// a break arrived while playing (the error is then kHostBreak), the request is not
// made. Otherwise it is numbered and made, its host call carrying it alone; the result
// has the host's answer.
Result Open(const char* name, HostAccess access, HostHold hold, HostHandle* handle);
Result Create(const char* name, HostCreation creation, HostHandle* handle, bool* created);
Result Publish(HostHandle handle, const char* name);
Result Truncate(HostHandle handle);
Result Probe(const char* name, HostKind* kind);
Result SameFile(const char* first, const char* second, bool* same);
// A write that goes to the host on its own (a delivery to a terminal, the report), in
// two steps, so that the caller applies the play's outcome before it converts what it
// writes: Alone plays the log and numbers the request, as the calls above do (the
// request is not to be made when applying its result halts the run); then WriteAlone or
// WriteConsoleAlone (for a delivery of nothing, no call) makes it.
Result Alone();
HostError WriteAlone(HostHandle handle, const void* buffer, std::uint32_t size,
                     std::uint32_t* done);
HostError WriteConsoleAlone(HostHandle handle, const char16_t* units, std::uint32_t count);
// Plays the log (before an immediate delivery, at the end of a run, at a break).
Result Play();

// The model's requests, each with the shape and outcome of the host call it stands for.
// `held_output` is how many bytes standard output holds undelivered at a write to
// another file (what the model's failure there leaves it to deliver).
Result Write(HostHandle handle, const void* buffer, std::uint32_t size, std::uint32_t* done,
             std::uint32_t held_output);
Result Read(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done);
// A run of `count` model requests in one call: as many Write calls of `size` bytes each,
// with nothing else between them. Taken only where the log takes every one of them as
// it comes (a logged file written at its end, with room for all of them, and no break
// to report): their numbers follow on from the latest request's in one step, and a
// play that fails fails them exactly where the model's requests one by one would.
// Returns where their size * count bytes go in the log, for the caller to put them
// there at once (before anything else reaches the layer), or null when it took none
// of them: the caller then makes them one by one through Write.
unsigned char* LogInPlace(HostHandle handle, std::uint32_t size, std::uint32_t count,
                          std::uint32_t held_output);
// LogInPlace with the bytes, back to back at `bytes`; false when it took none.
inline bool LogWrites(HostHandle handle, const void* bytes, std::uint32_t size, std::uint32_t count,
                      std::uint32_t held_output) {
  unsigned char* to = LogInPlace(handle, size, count, held_output);
  if (to == nullptr) return false;
  CopyBytes(to, bytes, size * count);
  return true;
}
// As LogWrites, for `count` Read calls of `size` bytes each served from the block read
// ahead: taken only when the block holds all of them (and no break is to be reported),
// else none is made and the caller reads through Read.
bool ServeReads(HostHandle handle, void* buffer, std::uint32_t size, std::uint32_t count);
Result Seek(HostHandle handle, std::int64_t offset, HostOrigin origin, std::int64_t* position);
Result Close(HostHandle handle);

// A CheckIo at `unit`:`site`: the logged requests since the previous one belong to it
// (kept as one mark beside the entries, so entries run on across checks).
void Checked(std::uint16_t unit, std::uint16_t site);

// One model request the host call in progress carries, for a host that must know which
// requests it performs (the in-memory test host): its number, the offset in the call's
// bytes where its part begins, how many of its bytes went to the host in an earlier
// call (the rest of a request a short write cut), and its length (0: all of the call).
struct CarriedRequest {
  std::uint32_t number;
  std::uint32_t offset;
  std::uint32_t before;
  std::uint32_t length;
};
// The `i`-th (from 0) model request the host call in progress carries, in order; false
// past the last one. A call the layer makes for itself (a seek to replay from, a cut)
// carries none, a request on its own one, and a played write those whose bytes it
// writes. Asked in order from 0, each answer resumes the walk where the last one left it.
bool Carried(std::uint32_t i, CarriedRequest* carried);

}  // namespace request_log
