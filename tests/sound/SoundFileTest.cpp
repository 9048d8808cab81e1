// Reading WAV files into OpenAL buffers: the header checks and their messages, the format table,
// truncated files, and playing on the sound's own source (OpenAL Soft's silent device).
#include "SoundFile.h"
#include "SoundTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* fixturesVariable = "QUORVEL_SOUND_FILE_FIXTURES";

std::string le16(std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    return {char(bits & 0xff), char(bits >> 8)};
}

std::string le32(std::uint32_t value)
{
    return {char(value & 0xff), char((value >> 8) & 0xff), char((value >> 16) & 0xff), char(value >> 24)};
}

// Recognisable sample bytes: no two neighbours alike, never all zero.
std::string pattern(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = char((i * 37 + 11) & 0xff);
    return bytes;
}

std::vector<unsigned char> asBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A WAV file made field by field; the defaults give a valid 22050 Hz mono 16-bit file.
struct Wav {
    std::string riff = "RIFF";
    std::string wave = "WAVE";
    std::string fmt = "fmt ";
    std::int16_t formatCode = 1;
    std::int16_t channels = 1;
    std::uint32_t sampleRate = 22050;
    std::int16_t bitsPerSample = 16;
    std::string fmtExtra;           // bytes after the 16 usual ones, counted in the fmt chunk size
    std::string chunkBeforeData;    // whole chunks between the fmt and the data chunk
    std::string dataTag = "data";
    std::string samples = pattern(200);
    std::optional<std::uint32_t> dataSize; // as declared; the real sample count when not set

    std::string bytes() const
    {
        const auto blockAlign = static_cast<std::int16_t>(channels * bitsPerSample / 8);
        const std::string body = wave + fmt + le32(static_cast<std::uint32_t>(16 + fmtExtra.size())) +
                                 le16(formatCode) + le16(channels) + le32(sampleRate) +
                                 le32(sampleRate * static_cast<std::uint32_t>(blockAlign)) + le16(blockAlign) +
                                 le16(bitsPerSample) + fmtExtra + chunkBeforeData + dataTag +
                                 le32(dataSize.value_or(static_cast<std::uint32_t>(samples.size()))) + samples;
        return riff + le32(static_cast<std::uint32_t>(body.size())) + body;
    }
};

std::string wavWith(const std::function<void(Wav&)>& change)
{
    Wav wav;
    change(wav);
    return wav.bytes();
}

// Paths go into expected messages, which are regular expressions.
std::string escapeRegex(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

ALint bufferValue(ALuint buffer, ALenum what)
{
    ALint value = -1;
    alGetBufferi(buffer, what, &value);
    return value;
}

ALint sampleOffset(const SoundFile& sound)
{
    ALint offset = 0;
    alGetSourcei(sound.source, AL_SAMPLE_OFFSET, &offset);
    return offset;
}

// Waits (at most a few seconds) until the condition holds; the silent device plays in real time.
bool waitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Sounds load into a current context on the silent device, opened once per process (as the sound
// manager would); fixture files live in a scratch folder the death-test children share.
class SoundFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soundtest::useSilentDriver();
        if (!context) {
            device = alcOpenDevice(nullptr);
            ASSERT_NE(device, nullptr) << "OpenAL Soft's null driver is missing";
            context = alcCreateContext(device, nullptr);
            ASSERT_NE(context, nullptr);
        }
        alcMakeContextCurrent(context);
        folder = soundtest::sharedScratchDir(fixturesVariable);
    }

    void TearDown() override
    {
        soundtest::removeSharedScratchDir(fixturesVariable);
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder + "/" + name;
        testsupport::writeFile(path, bytes);
        return path;
    }

    std::string folder;
    static ALCdevice* device;
    static ALCcontext* context;
};

ALCdevice* SoundFileTest::device = nullptr;
ALCcontext* SoundFileTest::context = nullptr;

// Each refused file must stop loading with its own message, checked in file order, before
// anything reaches OpenAL or plays; "Wrong BitPerSample" comes only once the data tag is known.
TEST_F(SoundFileTest, RefusesFilesWithTheirMessage)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty file", "", "No RIFF"},
        {"RIFX byte order", wavWith([](Wav& w) { w.riff = "RIFX"; }), "No RIFF"},
        {"bad RIFF and bad WAVE", wavWith([](Wav& w) { w.riff = "JUNK"; w.wave = "AVI "; }), "No RIFF"},
        {"not WAVE", wavWith([](Wav& w) { w.wave = "WAVF"; }), "Not a WAVE file!"},
        {"fmt in capitals", wavWith([](Wav& w) { w.fmt = "FMT "; }), "not ftm"},
        {"LIST chunk before fmt", wavWith([](Wav& w) { w.fmt = "LIST"; }), "not ftm"},
        {"18-byte fmt chunk", wavWith([](Wav& w) { w.fmtExtra = le16(0); }), "not data"},
        {"LIST chunk before data", wavWith([](Wav& w) { w.chunkBeforeData = "LIST" + le32(4) + "INFO"; }), "not data"},
        {"fact chunk before data", wavWith([](Wav& w) { w.chunkBeforeData = "fact" + le32(4) + le32(100); }), "not data"},
        {"header cut inside fmt", wavWith([](Wav&) {}).substr(0, 30), "not data"},
        {"24-bit with a LIST chunk", wavWith([](Wav& w) { w.bitsPerSample = 24; w.chunkBeforeData = "LIST" + le32(0); }), "not data"},
        {"24-bit", wavWith([](Wav& w) { w.bitsPerSample = 24; w.samples = pattern(300); }), "Wrong BitPerSample"},
        {"32-bit", wavWith([](Wav& w) { w.bitsPerSample = 32; }), "Wrong BitPerSample"},
        {"three channels", wavWith([](Wav& w) { w.channels = 3; w.samples = pattern(300); }), "Wrong BitPerSample"},
        {"no channels", wavWith([](Wav& w) { w.channels = 0; }), "Wrong BitPerSample"},
        {"sample rate 0", wavWith([](Wav& w) { w.sampleRate = 0; }), "Couldn't load al buffer"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("refused" + std::to_string(index++) + ".wav", c.bytes);
        EXPECT_FATAL(SoundFile(path, false, device, context),
                     "(^|\n)Error in SoundFile: " + escapeRegex(c.message) + "\n");
    }
}

// The message names the full path the manager built, so a player can see which file is missing.
TEST_F(SoundFileTest, MissingFileNamesItsPath)
{
    const std::string path = "Quorvel/Audiofiles/NoSuchFolder/NoSuchSound.wav";
    EXPECT_FATAL(SoundFile(path, false, device, context),
                 "(^|\n)Error in SoundFile: Couldn't load sound file " + escapeRegex(path) + "\n");
}

// Without a current context OpenAL cannot make the buffer and source; loading must stop there
// instead of uploading into nothing.
TEST_F(SoundFileTest, NoCurrentContextStopsAtBufferGeneration)
{
    const std::string path = write("valid.wav", Wav().bytes());
    EXPECT_FATAL(
        {
            alcMakeContextCurrent(nullptr);
            SoundFile(path, false, device, context);
        },
        "(^|\n)Error in SoundFile: Error during buffer/source generation\n");
}

// Every row of the format table reaches OpenAL as that format, at the file's own sample rate; the
// format code is not looked at (3 is IEEE float, still read as 16-bit PCM).
TEST_F(SoundFileTest, UploadsEachFormatOfTheTable)
{
    const struct {
        std::int16_t bits;
        std::int16_t channels;
        std::uint32_t rate;
        std::int16_t formatCode;
    } cases[] = {
        {8, 1, 8000, 1},
        {8, 2, 11025, 1},
        {16, 1, 22050, 1},
        {16, 2, 44100, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bit, " + std::to_string(c.channels) + " channels, code " +
                     std::to_string(c.formatCode));
        Wav wav;
        wav.bitsPerSample = c.bits;
        wav.channels = c.channels;
        wav.sampleRate = c.rate;
        wav.formatCode = c.formatCode;
        wav.samples = pattern(120u * c.channels * (c.bits / 8));
        const std::string path = write("format.wav", wav.bytes());

        const SoundFile sound(path, false, device, context);
        EXPECT_EQ(bufferValue(sound.buffer, AL_BITS), c.bits);
        EXPECT_EQ(bufferValue(sound.buffer, AL_CHANNELS), c.channels);
        EXPECT_EQ(bufferValue(sound.buffer, AL_FREQUENCY), static_cast<ALint>(c.rate));
        EXPECT_EQ(bufferValue(sound.buffer, AL_SIZE), static_cast<ALint>(wav.samples.size()));
        EXPECT_EQ(sound.data, asBytes(wav.samples));
        EXPECT_EQ(sound.filename, path);
        ALint attached = 0;
        alGetSourcei(sound.source, AL_BUFFER, &attached);
        EXPECT_EQ(static_cast<ALuint>(attached), sound.buffer);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
}

// A data chunk that promises more than the file holds keeps exactly the bytes that are there (no
// allocation from the promise, no unread bytes) and uploads only whole sample frames.
TEST_F(SoundFileTest, TruncatedDataKeepsWholeFramesOnly)
{
    const struct {
        const char* name;
        std::int16_t bits;
        std::int16_t channels;
        std::size_t present;   // sample bytes in the file
        std::uint32_t declared;
        std::size_t kept;      // bytes in data
        ALint uploaded;        // bytes in the buffer
    } cases[] = {
        {"16-bit stereo cut inside a frame", 16, 2, 43, 400, 43, 40},
        {"8-bit stereo cut inside a frame", 8, 2, 7, 100, 7, 6},
        {"size beyond any file", 16, 1, 6, 0xffffffffu, 6, 6},
        {"header only", 16, 1, 0, 1000, 0, 0},
        {"trailing bytes after the data", 16, 1, 20, 8, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wav wav;
        wav.bitsPerSample = c.bits;
        wav.channels = c.channels;
        wav.samples = pattern(c.present);
        wav.dataSize = c.declared;
        const std::string path = write("truncated.wav", wav.bytes());

        const SoundFile sound(path, false, device, context);
        EXPECT_EQ(sound.data, asBytes(wav.samples.substr(0, c.kept)));
        EXPECT_EQ(bufferValue(sound.buffer, AL_SIZE), c.uploaded);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
}

// Playing a sound that still plays starts it again from its beginning; another sound of the same
// file has a source of its own and plays alongside.
TEST_F(SoundFileTest, PlayingAgainRestartsFromTheBeginning)
{
    Wav wav;
    wav.samples = pattern(2 * 22050 * 2); // two seconds
    const std::string path = write("long.wav", wav.bytes());
    SoundFile first(path, false, device, context);
    SoundFile second(path, false, device, context);
    ASSERT_NE(first.source, second.source);
    EXPECT_EQ(soundtest::sourceState(first), AL_INITIAL);

    first.play();
    EXPECT_EQ(soundtest::sourceState(first), AL_PLAYING);
    constexpr ALint quarterSecond = 22050 / 4;
    ASSERT_TRUE(waitFor([&] { return sampleOffset(first) >= quarterSecond; })) << "the device does not play";

    second.play();
    first.play();
    EXPECT_LT(sampleOffset(first), quarterSecond);
    EXPECT_EQ(soundtest::sourceState(first), AL_PLAYING);
    EXPECT_EQ(soundtest::sourceState(second), AL_PLAYING);
}

// A looping sound runs on after a one-shot copy of it has ended.
TEST_F(SoundFileTest, LoopingSoundKeepsPlaying)
{
    Wav wav;
    wav.samples = pattern(22050 / 20 * 2); // 50 ms
    const std::string path = write("short.wav", wav.bytes());
    SoundFile once(path, false, device, context);
    SoundFile looping(path, true, device, context);

    once.play();
    looping.play();
    ASSERT_TRUE(waitFor([&] { return soundtest::sourceState(once) == AL_STOPPED; }));
    EXPECT_EQ(soundtest::sourceState(looping), AL_PLAYING);
}

// An error reported by OpenAL when starting a sound is fatal and names the file.
TEST_F(SoundFileTest, FailedPlayIsFatal)
{
    const std::string path = write("gone.wav", Wav().bytes());
    SoundFile sound(path, false, device, context);
    EXPECT_FATAL(
        {
            alDeleteSources(1, &sound.source); // the source name is no longer valid
            sound.play();
        },
        "(^|\n)Error in SoundFile: couldn't play sound " + escapeRegex(path) + "\n");
}

} // namespace
