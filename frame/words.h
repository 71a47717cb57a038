// What the end of a run says on a terminal beyond the run-time error report (see
// frame/run.h, which says when): the steps of a run leave here what they met (an input
// that is not there, an output given as the input, a compile with warnings, the answer
// to a question, the new outputs), and the end turns it into whole lines on the error
// channel. Nothing here writes anything before the end, and nothing reaches a pipe.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/io.h"

// Forgets everything noted (a new run starts).
void ForgetWords();

// A refusal of the input `name` (as typed) that the existence test answered with
// `error`: the end says that no file of that name is there (with the options for a
// name that begins with "-"; `options` is the tool's line of them), that it is a
// directory, or that it cannot be read.
void NoteMissingInput(std::string_view name, std::uint16_t error, std::string_view options);
// routelst's refusal of the data file `data` beside the listing `listing` (as typed),
// which the existence test answered with `error`.
void NoteMissingData(std::string_view listing, std::string_view data, std::uint16_t error);
// The compiler whose outputs are refused as its input (`tool`), and what it takes
// instead (`instead`, a whole sentence); noted before those refusals can come.
void NoteWriter(std::string_view tool, std::string_view instead);
// A refusal of an input that is the output `output` (a path): the end says that the
// file of that name (behind its directory) is what the writer writes, and what to give
// instead.
void NoteOutputGiven(std::string_view output);
// A compile that met what `checker` explains, in the source `source`: the end of the
// run (complete or refused) gives the checker's command for the reasons.
void NoteChecker(std::string_view checker, std::string_view source);

// The output `path` was announced as new: a creation of it that is refused (5) is about
// its directory, not about a read-only file.
void NoteNewOutput(std::string_view path);
bool IsNewOutput(std::string_view path);

// The question before an existing output: Asking while its answer is read (a break
// then is a break at the question), Answered with what was read and how it ended.
void NoteAsking(bool asking);
void NoteAnswer(std::string_view answer, bool input_ended, bool from_terminal);
bool AskingNow();

// The lines, each ended, on `channel`. SayRefusal returns false when no refusal was
// noted (the caller gives its usual hint).
bool SayRefusal(TextStream& channel);
void SayDeclined(TextStream& channel);
void SayBreak(TextStream& channel);
void SayComplete(TextStream& channel);
