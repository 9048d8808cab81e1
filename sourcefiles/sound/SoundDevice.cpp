// The sound device and its context, which can be opened ahead.
#include "SoundDevice.h"

#include "Fatal.h"

#include <AL/efx.h>

#include <future>

namespace {

// The game plays no effects, so each voice of the context goes without the sends to effect slots
// that the sound library prepares by default (two a voice, with their mixing state): 0.8 MB less,
// and what is heard is the same.
constexpr ALCint contextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

SoundDevice openSoundDevice()
{
    SoundDevice opened;
    opened.device = alcOpenDevice(nullptr);
    if (opened.device)
        opened.context = alcCreateContext(opened.device, contextAttributes);
    return opened;
}

struct OpenedAhead {
    std::future<SoundDevice> opening;
    bool taken = false;

    // A start-up that failed before the sound: the opening ends, and the device is closed, so
    // the sound library has no open device to complain about at the exit.
    void closeUnclaimed()
    {
        if (!opening.valid())
            return;
        const SoundDevice unused = opening.get();
        if (unused.context)
            alcDestroyContext(unused.context);
        if (unused.device)
            alcCloseDevice(unused.device);
    }

    ~OpenedAhead() { closeUnclaimed(); }
};

OpenedAhead& openedAhead()
{
    static OpenedAhead ahead;
    return ahead;
}

void closeUnclaimedDevice()
{
    openedAhead().closeUnclaimed();
}

} // namespace

void startOpeningSoundDevice()
{
    OpenedAhead& ahead = openedAhead();
    if (ahead.taken || ahead.opening.valid())
        return;
    finishBeforeFatalExit(closeUnclaimedDevice);
    ahead.opening = std::async(std::launch::async, openSoundDevice);
}

SoundDevice takeSoundDevice()
{
    OpenedAhead& ahead = openedAhead();
    ahead.taken = true;
    if (ahead.opening.valid())
        return ahead.opening.get();
    return openSoundDevice();
}
