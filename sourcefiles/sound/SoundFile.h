// One sound effect: a canonical WAV file read whole into an OpenAL buffer, played on its own source.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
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

    // Frees `data`: the buffer holds its own copy of the samples, which is all that playing needs.
    void releaseSamples();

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

// The canonical header as SoundFile reads it, decoded apart from any file or OpenAL call: the
// fields loading uses, as the file stores them.
struct WavHeader {
    std::int16_t channels = 0;       // only 1 and 2 are playable
    std::uint32_t sampleRate = 0;    // frames per second
    std::int16_t bitsPerSample = 0;  // only 8 and 16 are playable
    std::uint32_t dataSize = 0;      // sample bytes the data chunk declares; may promise more than the file holds
};

// The canonical header's length: the samples start right after it.
constexpr std::size_t wavHeaderSize = 44;

// Decodes the canonical header from the first `size` bytes of a file, field by field in file
// order; bytes past `size` read as zero, so a cut-off header fails the next tag check (or declares
// no samples). A refused header gives false and SoundFile's message for it: "No RIFF",
// "Not a WAVE file!", "not ftm" or "not data". Reads at most wavHeaderSize bytes.
bool parseWavHeader(const std::uint8_t* data, std::size_t size, WavHeader& outHeader, std::string& outError);

// The OpenAL format of the header's sample layout; 0 when OpenAL takes no such layout.
ALenum wavBufferFormat(const WavHeader& header);

// The sample bytes kept from a file that holds `bytesAfterHeader` bytes after its header: what the
// data chunk declares, never more than the file holds.
std::size_t wavSampleBytes(const WavHeader& header, std::size_t bytesAfterHeader);

// The part of `sampleBytes` made of whole sample frames (OpenAL takes whole frames only); 0 for a
// layout that is not playable.
std::size_t wholeFrameBytes(const WavHeader& header, std::size_t sampleBytes);
