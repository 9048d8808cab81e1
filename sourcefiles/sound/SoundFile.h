// One sound effect: a canonical WAV file read whole into an OpenAL buffer, played on its own source.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <string>
#include <vector>

// A sound loaded once at start-up and kept until the process ends. Owns its open file, its sample
// bytes, one OpenAL buffer and one OpenAL source (so the same sound never overlaps itself); the
// device and context belong to the sound manager. Every failure is fatal: construction either
// returns a playable sound or ends the process.
//
// Accepted files have exactly the canonical 44-byte header, read field by field without seeking:
// "RIFF", size, "WAVE", "fmt ", fmt size, format code (taken as PCM whatever it says), channels
// (1 or 2), sample rate, bytes per second, block align, bits per sample (8 or 16), "data", data
// size, then the samples. Any other chunk before the data ends loading with "not data".
class SoundFile {
public:
    // Loads the file into a buffer and prepares the source. The context must already be current.
    SoundFile(const std::string& filename, bool loop, ALCdevice* device, ALCcontext* context);
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Starts the sound; a sound that is still playing starts again from its beginning.
    void play();

    // Writes "Error in SoundFile: " and the message, then ends the process (the fatal convention).
    [[noreturn]] void fail(const std::string& message);

    std::string filename;             // audio folder + relative name, as the manager built it
    std::FILE* file = nullptr;        // opened "rb"; stays open for the life of the sound
    std::vector<unsigned char> data;  // the sample bytes actually present in the file (never more
                                      // than the data chunk declares, never more than the file holds)
    ALCdevice* device = nullptr;      // the manager's; not owned
    ALCcontext* context = nullptr;    // the manager's; not owned
    ALuint source = 0;                // the sound's own source, at the origin, gain 1
    ALuint buffer = 0;                // holds every whole sample frame of `data`
};
