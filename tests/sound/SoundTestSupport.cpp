// Test helpers of the sound subsystem.
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace soundtest {

void useSilentDriver()
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

std::string sharedScratchDir(const char* variable)
{
    if (const char* existing = std::getenv(variable))
        return existing;
    // mkdtemp rewrites the six X's in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/quorvel-sound-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        throw std::runtime_error("cannot make a temporary directory");
    // Later calls take the early return above and get this same path back.
    setenv(variable, dir, 1);
    return dir;
}

void removeSharedScratchDir(const char* variable)
{
    if (const char* dir = std::getenv(variable))
        std::filesystem::remove_all(dir);
    unsetenv(variable);
}

void rewind(const SoundFile& sound)
{
    alSourceRewind(sound.source);
}

ALint sourceState(const SoundFile& sound)
{
    // Starts at zero so the function returns a defined value even if the query writes nothing.
    ALint state = 0;
    alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
    return state;
}

bool hasBeenStarted(const SoundFile& sound)
{
    // Playing, paused and stopped all count as started.
    return sourceState(sound) != AL_INITIAL;
}

} // namespace soundtest
