// Test helpers of the sound subsystem: the silent OpenAL driver, scratch folders that death-test
// children share with their test, and which sounds have been started.
#pragma once

#include "SoundFile.h"

#include <string>

namespace soundtest {

// Every OpenAL device this process opens from now on is OpenAL Soft's silent "null" device, and
// death tests re-run the test binary instead of forking it: a fork copies OpenAL's locks but not
// its mixer thread. Call before the first OpenAL call.
void useSilentDriver();

// A scratch directory shared by a test and the death-test children it starts. The first caller
// creates it and names it in the environment variable; the children (which run the test body
// again) find it there, so file paths in expected messages are the same in both processes.
std::string sharedScratchDir(const char* variable);

// Removes the directory and forgets the variable; only the test's own process calls this.
void removeSharedScratchDir(const char* variable);

// Playback state of one sound: rewound sounds are AL_INITIAL until something plays them, so
// "started since the rewind" holds even if the device had already played the sound to its end.
void rewind(const SoundFile& sound);
bool hasBeenStarted(const SoundFile& sound);
ALint sourceState(const SoundFile& sound);

} // namespace soundtest
