// The game's one way to stop on an unrecoverable error.
#pragma once

#include <string>

// Prints the message as one line on standard output, waits for a key when standard input is a
// terminal (so scripts and tests never hang on it) and ends the process with status -1
// (255 as the shell sees it).
[[noreturn]] void fatalError(const std::string& message);

// The console pause on its own, for the few fatal paths that print more than one line first.
void consolePause();

// Ends the process with status -1 after the caller has printed its lines; runs the console pause,
// then everything finishBeforeFatalExit was given.
[[noreturn]] void fatalExit();

// Work a fatal exit finishes before the process ends: a thread of start-up's that uses a library
// whose exit handlers would pull its memory away under it while it runs. Each is called once, in
// the order given; a function given twice is called once.
void finishBeforeFatalExit(void (*finish)());
