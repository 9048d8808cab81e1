// One sound effect: a canonical WAV file read whole into an OpenAL buffer, played on its own source.
#include "SoundFile.h"

#include "Fatal.h"
#include "InputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace {

// The game's sounds are a few hundred kilobytes each; this is minutes of CD-quality stereo.
constexpr std::uint64_t maxSoundFileBytes = std::uint64_t(32) << 20;

// Listener and every source sit at the origin and stand still: each sound is heard at full gain,
// with no direction or distance effect.
constexpr ALfloat ListenerPos[] = {0.0f, 0.0f, 0.0f};
constexpr ALfloat ListenerVel[] = {0.0f, 0.0f, 0.0f};
constexpr ALfloat ListenerOri[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f}; // at, then up
constexpr ALfloat SourcePos[] = {0.0f, 0.0f, 0.0f};
constexpr ALfloat SourceVel[] = {0.0f, 0.0f, 0.0f};

// Reads the header's fields one after another, little-endian. Bytes past the end of the input
// read as zero.
class HeaderReader {
public:
    HeaderReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    // Case-sensitive, byte by byte ("fmt " includes its blank).
    bool readTag(const char* expected)
    {
        bool matches = true;
        for (int i = 0; i < 4; ++i)
            matches = nextByte() == static_cast<std::uint8_t>(expected[i]) && matches;
        return matches;
    }

    std::uint32_t readUnsigned32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(nextByte()) << (8 * i);
        return value;
    }

    std::int16_t readSigned16()
    {
        const std::uint16_t low = nextByte();
        const std::uint16_t high = nextByte();
        return static_cast<std::int16_t>(low | high << 8);
    }

private:
    std::uint8_t nextByte() { return position < size ? data[position++] : 0; }

    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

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

// What a failed header check found wrong, for the line naming the file before the fixed message.
std::string misplacedTagOf(const std::string& error)
{
    if (error == "No RIFF")
        return "expected \"RIFF\" at byte 0";
    if (error == "Not a WAVE file!")
        return "expected \"WAVE\" at byte 8";
    if (error == "not ftm")
        return "expected \"fmt \" at byte 12";
    return "expected \"data\" at byte 36, right after a 16-byte fmt chunk";
}

} // namespace

bool parseWavHeader(const std::uint8_t* data, std::size_t size, WavHeader& outHeader, std::string& outError)
{
    // The canonical header, in file order; each tag is checked as soon as it is read.
    HeaderReader reader(data, size);
    if (!reader.readTag("RIFF")) {
        outError = "No RIFF";
        return false;
    }
    reader.readUnsigned32(); // RIFF chunk size: not needed
    if (!reader.readTag("WAVE")) {
        outError = "Not a WAVE file!";
        return false;
    }
    if (!reader.readTag("fmt ")) {
        outError = "not ftm";
        return false;
    }
    reader.readUnsigned32();   // fmt chunk size: the layout is fixed at 16
    reader.readSigned16();     // format code: every file is taken as PCM
    WavHeader header;
    header.channels = reader.readSigned16();
    header.sampleRate = reader.readUnsigned32();
    reader.readUnsigned32();   // bytes per second: not needed
    reader.readSigned16();     // block align: not needed
    header.bitsPerSample = reader.readSigned16();
    if (!reader.readTag("data")) {
        outError = "not data";
        return false;
    }
    header.dataSize = reader.readUnsigned32();
    outHeader = header;
    return true;
}

ALenum wavBufferFormat(const WavHeader& header)
{
    if (header.bitsPerSample == 8 && header.channels == 1)
        return AL_FORMAT_MONO8;
    if (header.bitsPerSample == 8 && header.channels == 2)
        return AL_FORMAT_STEREO8;
    if (header.bitsPerSample == 16 && header.channels == 1)
        return AL_FORMAT_MONO16;
    if (header.bitsPerSample == 16 && header.channels == 2)
        return AL_FORMAT_STEREO16;
    return 0;
}

std::size_t wavSampleBytes(const WavHeader& header, std::size_t bytesAfterHeader)
{
    return std::min<std::size_t>(header.dataSize, bytesAfterHeader);
}

std::size_t wholeFrameBytes(const WavHeader& header, std::size_t sampleBytes)
{
    if (wavBufferFormat(header) == 0)
        return 0;
    const std::size_t frameBytes = static_cast<std::size_t>(header.channels) * (header.bitsPerSample / 8);
    return sampleBytes - sampleBytes % frameBytes;
}

SoundFile::SoundFile(const std::string& filename, bool loop, ALCdevice* device, ALCcontext* context)
    : filename(filename), device(device), context(context)
{
    // Only a regular file is read: a FIFO in its place would block start-up, a device never end.
    InputFile checked;
    const int fd = openInputFile(filename, maxSoundFileBytes, checked);
    if (checked.status == InputFileStatus::notRegular || checked.status == InputFileStatus::tooLarge)
        std::cout << "sound: " << filename << ": " << checked.problem() << std::endl;
    if (fd >= 0) {
        file = fdopen(fd, "rb");
        if (!file)
            close(fd);
    }
    if (!file)
        fail("Couldn't load sound file " + filename);

    std::uint8_t headerBytes[wavHeaderSize] = {};
    const std::size_t headerRead = std::fread(headerBytes, 1, sizeof headerBytes, file);
    WavHeader header;
    std::string error;
    if (!parseWavHeader(headerBytes, headerRead, header, error)) {
        std::cout << "sound: " << filename << ": " << misplacedTagOf(error) << std::endl;
        fail(error);
    }

    // A truncated file keeps the samples it has; zero-filled first, then trimmed to what was read.
    data.resize(wavSampleBytes(header, bytesLeft(file)));
    data.resize(std::fread(data.data(), 1, data.size(), file));

    alGenBuffers(1, &buffer);
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        std::cout << "sound: " << filename << ": OpenAL cannot make a buffer and a source for it" << std::endl;
        fail("Error during buffer/source generation");
    }

    const ALenum format = wavBufferFormat(header);
    if (format == 0) {
        if (header.bitsPerSample != 8 && header.bitsPerSample != 16)
            std::cout << "sound: " << filename << ": expected 8 or 16 bits, found " << header.bitsPerSample << std::endl;
        else
            std::cout << "sound: " << filename << ": expected 1 or 2 channels, found " << header.channels << std::endl;
        fail("Wrong BitPerSample");
    }

    const std::size_t sampleBytes = wholeFrameBytes(header, data.size());
    alBufferData(buffer, format, data.data(), static_cast<ALsizei>(sampleBytes), static_cast<ALsizei>(header.sampleRate));
    if (alGetError() != AL_NO_ERROR) {
        std::cout << "sound: " << filename << ": OpenAL refuses " << sampleBytes << " bytes of samples at "
                  << header.sampleRate << " Hz" << std::endl;
        fail("Couldn't load al buffer");
    }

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

void SoundFile::releaseSamples()
{
    std::vector<unsigned char>().swap(data);
}

void SoundFile::fail(const std::string& message)
{
    fatalError("Error in SoundFile: " + message);
}
