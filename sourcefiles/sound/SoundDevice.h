// The sound device and its context, which can be opened ahead on a thread of their own while
// start-up is busy with the window.
#pragma once

#include <AL/alc.h>

// The default OpenAL device and a context on it with the game's attributes. No device, no
// context; the context may be missing on its own. Whoever takes it owns both.
struct SoundDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// Starts opening the device on a thread of its own; does nothing once a device was taken.
void startOpeningSoundDevice();

// The device opened ahead (waiting for it if need be), else one opened now. The context is not
// made current: that is the taker's to do, on its own thread.
SoundDevice takeSoundDevice();
