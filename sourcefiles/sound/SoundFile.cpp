// One sound effect: a canonical WAV file read whole into an OpenAL buffer, played on its own source.
#include "SoundFile.h"

#include "Fatal.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Listener and every source sit at the origin and stand still: each sound is heard at full gain,
// with no direction or distance effect.
constexpr ALfloat ListenerPos[] = {0.0f, 0.0f, 0.0f};
constexpr ALfloat ListenerVel[] = {0.0f, 0.0f, 0.0f};
constexpr ALfloat ListenerOri[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f}; // at, then up
constexpr ALfloat SourcePos[] = {0.0f, 0.0f, 0.0f};
constexpr ALfloat SourceVel[] = {0.0f, 0.0f, 0.0f};

using Tag = std::array<char, 4>;

// Header fields are read one after another, little-endian. Bytes past the end of the file read as
// zero, so a cut-off header fails the next tag check (or declares no samples).
Tag readTag(std::FILE* file)
{
    Tag tag{};
    std::fread(tag.data(), 1, tag.size(), file);
    return tag;
}

std::uint32_t readUnsigned32(std::FILE* file)
{
    unsigned char bytes[4] = {};
    std::fread(bytes, 1, sizeof bytes, file);
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

std::int16_t readSigned16(std::FILE* file)
{
    unsigned char bytes[2] = {};
    std::fread(bytes, 1, sizeof bytes, file);
    return static_cast<std::int16_t>(std::uint16_t(bytes[0]) | std::uint16_t(bytes[1]) << 8);
}

// Case-sensitive, character by character ("fmt " includes its blank).
bool isTag(const Tag& tag, const char* expected)
{
    return std::memcmp(tag.data(), expected, tag.size()) == 0;
}

// Bytes between the read position and the end of the file. A header may declare any data size;
// the sample array is never sized beyond what the file can actually deliver.
std::size_t bytesLeft(std::FILE* file)
{
    struct stat status {};
    const long position = std::ftell(file);
    if (fstat(fileno(file), &status) != 0 || position < 0 || status.st_size < position)
        return 0;
    return static_cast<std::size_t>(status.st_size - position);
}

// 0 when the pair is not one OpenAL takes.
ALenum bufferFormat(int bitsPerSample, int channels)
{
    if (bitsPerSample == 8 && channels == 1)
        return AL_FORMAT_MONO8;
    if (bitsPerSample == 8 && channels == 2)
        return AL_FORMAT_STEREO8;
    if (bitsPerSample == 16 && channels == 1)
        return AL_FORMAT_MONO16;
    if (bitsPerSample == 16 && channels == 2)
        return AL_FORMAT_STEREO16;
    return 0;
}

} // namespace

SoundFile::SoundFile(const std::string& filename, bool loop, ALCdevice* device, ALCcontext* context)
    : filename(filename), device(device), context(context)
{
    file = std::fopen(filename.c_str(), "rb");
    if (!file)
        fail("Couldn't load sound file " + filename);

    // The canonical header, in file order; each tag is checked as soon as it is read.
    if (!isTag(readTag(file), "RIFF"))
        fail("No RIFF");
    readUnsigned32(file); // RIFF chunk size: not needed
    if (!isTag(readTag(file), "WAVE"))
        fail("Not a WAVE file!");
    if (!isTag(readTag(file), "fmt "))
        fail("not ftm");
    readUnsigned32(file);                           // fmt chunk size: the layout is fixed at 16
    readSigned16(file);                             // format code: every file is taken as PCM
    const std::int16_t channels = readSigned16(file);
    const std::uint32_t sampleRate = readUnsigned32(file);
    readUnsigned32(file);                           // bytes per second: not needed
    readSigned16(file);                             // block align: not needed
    const std::int16_t bitsPerSample = readSigned16(file);
    if (!isTag(readTag(file), "data"))
        fail("not data");
    const std::uint32_t dataSize = readUnsigned32(file);

    // A truncated file keeps the samples it has; zero-filled first, then trimmed to what was read.
    data.resize(std::min<std::size_t>(dataSize, bytesLeft(file)));
    data.resize(std::fread(data.data(), 1, data.size(), file));

    alGenBuffers(1, &buffer);
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        fail("Error during buffer/source generation");

    const ALenum format = bufferFormat(bitsPerSample, channels);
    if (format == 0)
        fail("Wrong BitPerSample");

    // OpenAL takes whole sample frames only; a torn last frame of a truncated file is left out.
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bitsPerSample / 8);
    const std::size_t uploadBytes = data.size() - data.size() % frameBytes;
    alBufferData(buffer, format, data.data(), static_cast<ALsizei>(uploadBytes), static_cast<ALsizei>(sampleRate));
    if (alGetError() != AL_NO_ERROR)
        fail("Couldn't load al buffer");

    alListenerfv(AL_POSITION, ListenerPos);
    alListenerfv(AL_VELOCITY, ListenerVel);
    alListenerfv(AL_ORIENTATION, ListenerOri);

    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcefv(source, AL_POSITION, SourcePos);
    alSourcefv(source, AL_VELOCITY, SourceVel);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void SoundFile::play()
{
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR)
        fail("couldn't play sound " + filename);
}

void SoundFile::fail(const std::string& message)
{
    fatalError("Error in SoundFile: " + message);
}
