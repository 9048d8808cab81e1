// The sound manager on the shipped catalogue: everything loads, each request plays one sound of
// the right group (party variants included, chosen by the C rand), a missing device or file ends
// start-up, and a played sound is really heard on a recording device.
#include "GameState.h"
#include "GlobalSoundManager.h"
#include "SoundDevice.h"
#include "SoundTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> numbered(const std::string& prefix, int first, int last)
{
    std::vector<std::string> files;
    for (int i = first; i <= last; ++i)
        files.push_back(prefix + std::to_string(i) + ".wav");
    return files;
}

// Every sound the manager owns, the default one first.
std::vector<const SoundFile*> allSounds(const GlobalSoundManager& manager)
{
    std::vector<const SoundFile*> sounds = {manager.defaultSound.get()};
    for (const auto& [name, group] : manager.soundGroups)
        for (const auto& sound : group)
            sounds.push_back(sound.get());
    for (const auto& [name, sound] : manager.gameOverSounds)
        sounds.push_back(sound.get());
    return sounds;
}

// Relative names (under the audio folder) of the sounds started since the last rewind.
std::set<std::string> startedSounds(const GlobalSoundManager& manager)
{
    std::set<std::string> started;
    for (const SoundFile* sound : allSounds(manager))
        if (soundtest::hasBeenStarted(*sound))
            started.insert(sound->filename.substr(manager.audioFolder.size()));
    return started;
}

// The manager of this process on the silent device, loaded from the repository's data folder,
// with every sound rewound and party mode off.
class GlobalSoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soundtest::useSilentDriver();
        testsupport::useRepositoryDataFolder();
        manager = GlobalSoundManager::getInstance();
        for (const SoundFile* sound : allSounds(*manager))
            soundtest::rewind(*sound);
        GameState::getInstance()->partyMode = false;
    }

    void TearDown() override
    {
        GameState::getInstance()->partyMode = false;
    }

    GlobalSoundManager* manager = nullptr;
};

// The other modules ask for these names, and the random choice indexes these lists: names, order
// and files must be exactly these, every file must load into a buffer.
TEST_F(GlobalSoundManagerTest, LoadsTheWholeCatalogue)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
        {"Fire", {"Traps/Fire_3sec.wav"}},
        {"Lazer", {"Traps/Lazer_3Sec.wav"}},
        {"Hit", numbered("Traps/Hit", 1, 9)},
        {"HitNiedlich", numbered("Traps/HitNiedlich", 1, 4)},
        {"Boing", numbered("Collision/Boing", 1, 9)},
        {"Muh", numbered("Collision/Muh", 1, 13)},
        {"Falling", {"Falling1.wav", "Falling2.wav", "WilhelmScream.wav"}},
        {"Help", {"Help/NoHelpForYou.wav", "Help/ReadTheReadme.wav", "Help/SorryMateNoHelp.wav"}},
        {"StartGame", {"StartGame.wav"}},
        {"PauseGame", {"PauseGame.wav"}},
        {"ContinueGame", {"ContinueGame.wav"}},
        {"ResetGame", {"ResetGame.wav"}},
        {"StartDebug", {"FuckinDebug.wav"}},
        {"EndDebug", {"WiseDecision.wav"}},
        {"ShootUp", {"PartyMode/Akua1.wav"}},
        {"StartPartyMode", numbered("PartyMode/PartyOn", 1, 5)},
        {"EndPartyMode", {"PartyMode/PartyOff1.wav", "PartyMode/PartyOff2.wav"}},
        {"BoingParty", numbered("PartyMode/Hua", 1, 10)},
        {"MuhParty", {"PartyMode/Agisha1.wav", "PartyMode/Bambino1.wav", "PartyMode/Sha1.wav", "PartyMode/Sha2.wav"}},
        {"FallingParty", {"PartyMode/Tot1.wav", "PartyMode/deda1.wav"}},
        {"WinningParty", numbered("PartyMode/WieGut", 1, 5)},
    };
    const std::vector<std::pair<std::string, std::string>> announcements = {
        {"Blue", "GameOver/Blue.wav"},
        {"Red", "GameOver/Red.wav"},
        {"Green", "GameOver/Green.wav"},
        {"Yellow", "GameOver/Yellow.wav"},
        {"HasWonTheGame", "GameOver/HasWonTheGame.wav"},
        {"Fatality", "GameOver/Fatality.wav"},
    };

    EXPECT_EQ(manager->audioFolder, "Quorvel/Audiofiles/");
    EXPECT_EQ(manager->defaultSound->filename, "Quorvel/Audiofiles/Sound.wav");
    ASSERT_EQ(manager->soundGroups.size(), groups.size());
    for (const auto& [name, files] : groups) {
        SCOPED_TRACE(name);
        ASSERT_EQ(manager->soundGroups.count(name), 1u);
        std::vector<std::string> loaded;
        for (const auto& sound : manager->soundGroups.at(name))
            loaded.push_back(sound->filename.substr(manager->audioFolder.size()));
        EXPECT_EQ(loaded, files);
    }
    ASSERT_EQ(manager->gameOverSounds.size(), announcements.size());
    for (const auto& [name, file] : announcements) {
        SCOPED_TRACE(name);
        ASSERT_EQ(manager->gameOverSounds.count(name), 1u);
        EXPECT_EQ(manager->gameOverSounds.at(name)->filename, manager->audioFolder + file);
    }

    // 85 distinct files, each its own buffer and source, each with sound in it at the game's rate.
    // The samples live in the buffers alone: a copy kept beside them doubled the catalogue's memory.
    std::set<ALuint> buffers;
    std::set<ALuint> sources;
    for (const SoundFile* sound : allSounds(*manager)) {
        SCOPED_TRACE(sound->filename);
        EXPECT_TRUE(sound->data.empty());
        EXPECT_EQ(sound->data.capacity(), 0u);
        buffers.insert(sound->buffer);
        sources.insert(sound->source);
        ALint size = 0;
        ALint frequency = 0;
        alGetBufferi(sound->buffer, AL_SIZE, &size);
        alGetBufferi(sound->buffer, AL_FREQUENCY, &frequency);
        EXPECT_GT(size, 22050 / 20 * 2) << "shorter than 50 ms";
        EXPECT_EQ(frequency, 22050);
    }
    EXPECT_EQ(buffers.size(), 85u);
    EXPECT_EQ(sources.size(), 85u);
}

// One request starts exactly one sound: the one at rand() % length in the group that party mode
// and the catalogue select; unknown (or wrongly cased) names start "Sound.wav".
TEST_F(GlobalSoundManagerTest, PlaysOneSoundOfTheRightGroup)
{
    const struct {
        const char* name;
        bool party;
        const char* group; // nullptr: the default sound
    } cases[] = {
        {"Boing", false, "Boing"},
        {"Boing", true, "BoingParty"},
        {"Muh", false, "Muh"},
        {"Muh", true, "MuhParty"},
        {"Falling", false, "Falling"},
        {"Falling", true, "FallingParty"},
        {"Help", true, "Help"},
        {"StartGame", true, "StartGame"},
        {"WinningParty", false, "WinningParty"},
        {"WinningParty", true, "WinningParty"},
        {"BoingParty", false, "BoingParty"},
        {"NoSuchGroup", false, nullptr},
        {"NoSuchGroup", true, nullptr},
        {"boing", false, nullptr},
        {"", true, nullptr},
    };
    for (const auto& c : cases) {
        for (const unsigned seed : {1u, 7u, 12345u}) {
            SCOPED_TRACE(std::string(c.name) + (c.party ? ", party mode" : "") + ", seed " + std::to_string(seed));
            GameState::getInstance()->partyMode = c.party;
            std::string expected = "Sound.wav";
            if (c.group) {
                const auto& group = manager->soundGroups.at(c.group);
                std::srand(seed);
                const std::size_t index = static_cast<std::size_t>(std::rand()) % group.size();
                expected = group[index]->filename.substr(manager->audioFolder.size());
            }
            for (const SoundFile* sound : allSounds(*manager))
                soundtest::rewind(*sound);

            std::srand(seed);
            manager->playSound(c.name);
            EXPECT_EQ(startedSounds(*manager), std::set<std::string>{expected});
        }
    }
}

// The winner is announced by name; in party mode a "WinningParty" sound cheers instead.
TEST_F(GlobalSoundManagerTest, GameOverAnnouncesTheWinnerOrCheersInPartyMode)
{
    const auto& cheers = manager->soundGroups.at("WinningParty");
    for (const char* winner : {"Blue", "Red", "Green", "Yellow"}) {
        for (const bool party : {false, true}) {
            SCOPED_TRACE(std::string(winner) + (party ? ", party mode" : ""));
            GameState::getInstance()->partyMode = party;
            for (const SoundFile* sound : allSounds(*manager))
                soundtest::rewind(*sound);
            std::srand(3);
            const std::string cheer =
                cheers[static_cast<std::size_t>(std::rand()) % cheers.size()]->filename.substr(manager->audioFolder.size());

            std::srand(3);
            manager->playGameOverSound(winner);
            const std::string expected = party ? cheer : "GameOver/" + std::string(winner) + ".wav";
            EXPECT_EQ(startedSounds(*manager), std::set<std::string>{expected});
        }
    }
}

// The shut-down's close(): every source and buffer deleted, no context current, the device
// closed (an open one made OpenAL print an error line at every quit). A sound asked for after it
// touches nothing closed, and a second close is harmless. In a child process: the manager of this
// process stays open for the other tests.
TEST_F(GlobalSoundManagerTest, CloseReleasesEverythingAndLaterSoundsAreSilent)
{
    EXPECT_EXIT(
        {
            manager->close();
            bool released = alcGetCurrentContext() == nullptr && manager->device == nullptr &&
                            manager->context == nullptr;
            for (const SoundFile* sound : allSounds(*manager))
                released = released && sound->source == 0 && sound->buffer == 0;
            manager->playSound("Hit");
            manager->playSound("no such group");
            manager->playGameOverSound("Red");
            manager->toggleMute();
            manager->close();
            std::exit(released ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// With no audio device the game must stop at once with the device message, not at the first
// sound file: run where no data folder exists, so reading a file first would fail differently.
// The listener's gain is the whole game's volume: the setting as a fraction, held inside 0..100,
// and nothing at all while muted, whatever the setting.
TEST_F(GlobalSoundManagerTest, VolumeAndMuteSetTheListenerGain)
{
    GameState* state = GameState::getInstance();
    const struct {
        int volume;
        bool muted;
        float gain;
    } cases[] = {
        {100, false, 1.0f}, {40, false, 0.4f}, {0, false, 0.0f}, {-5, false, 0.0f},
        {250, false, 1.0f}, {100, true, 0.0f}, {40, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.volume) + (c.muted ? " muted" : ""));
        state->volume = c.volume;
        manager->muted = c.muted;
        manager->applyVolume();
        ALfloat gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, c.gain);
    }
    // M twice comes back to the set volume.
    state->volume = 70;
    manager->muted = false;
    manager->toggleMute();
    manager->toggleMute();
    ALfloat gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.7f);
    state->volume = 100;
    manager->applyVolume();
}

TEST(GlobalSoundManager, NoDeviceEndsStartUpBeforeAnyFileIsRead)
{
    soundtest::useSilentDriver();
    EXPECT_FATAL(
        {
            setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
            fs::current_path("/");
            GlobalSoundManager::getInstance();
        },
        "(^|\n)Error in GlobalSoundManager: No Sound Device found\n");
}

// The same when start-up tried to open the device ahead.
TEST(GlobalSoundManager, NoDeviceOpenedAheadEndsStartUpTheSame)
{
    soundtest::useSilentDriver();
    EXPECT_FATAL(
        {
            setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
            fs::current_path("/");
            startOpeningSoundDevice();
            GlobalSoundManager::getInstance();
        },
        "(^|\n)Error in GlobalSoundManager: No Sound Device found\n");
}

// No sound is optional: one missing file of the catalogue stops start-up with its full path.
TEST(GlobalSoundManager, MissingCatalogueFileEndsStartUp)
{
    soundtest::useSilentDriver();
    const char* variable = "QUORVEL_SOUND_MANAGER_DATA";
    const fs::path dir = soundtest::sharedScratchDir(variable);
    const fs::path audio = dir / "Quorvel" / "Audiofiles";
    fs::create_directories(audio);
    fs::copy(fs::path(testsupport::sourceDir()) / "Quorvel" / "Audiofiles", audio,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(audio / "Collision" / "Muh13.wav");

    EXPECT_FATAL(
        {
            fs::current_path(dir);
            GlobalSoundManager::getInstance();
        },
        "(^|\n)Error in SoundFile: Couldn't load sound file Quorvel/Audiofiles/Collision/Muh13\\.wav\n");
    soundtest::removeSharedScratchDir(variable);
}

// Reads the 16-bit mono samples of a WAV file written by OpenAL Soft's wave recorder, which may
// put more than the canonical header before them.
std::vector<std::int16_t> recordedSamples(const std::string& path)
{
    const std::string bytes = testsupport::readFile(path);
    const std::size_t tag = bytes.find("data");
    std::vector<std::int16_t> samples;
    if (tag == std::string::npos)
        return samples;
    for (std::size_t i = tag + 8; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    return samples;
}

// What the manager plays reaches the device at full loudness: recorded by OpenAL Soft's wave
// driver ("StartGame" is a spoken line, normalised to almost full scale). `variable` names the
// recording's folder for the test's own child process.
void expectStartGameHeard(const char* variable, bool openedAhead)
{
    soundtest::useSilentDriver();
    const fs::path dir = soundtest::sharedScratchDir(variable);
    const std::string recording = (dir / "heard.wav").string();
    const std::string config = (dir / "alsoft.conf").string();
    testsupport::writeFile(config, "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                                   "frequency = 22050\n[wave]\nfile = " + recording + "\n");

    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "wave", 1);
            setenv("ALSOFT_CONF", config.c_str(), 1);
            testsupport::useRepositoryDataFolder();
            if (openedAhead)
                startOpeningSoundDevice();
            GlobalSoundManager* manager = GlobalSoundManager::getInstance();
            manager->playSound("StartGame");
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            // The game never closes its device; the test does, so the recorder finishes its file.
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(manager->context);
            alcCloseDevice(manager->device);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    const std::vector<std::int16_t> samples = recordedSamples(recording);
    ASSERT_GT(samples.size(), 22050u / 2) << "less than half a second recorded";
    int loudest = 0;
    for (const std::int16_t sample : samples)
        loudest = std::max(loudest, std::abs(int(sample)));
    EXPECT_GT(loudest, 8000) << "the recording is (almost) silent";
    soundtest::removeSharedScratchDir(variable);
}

TEST(GlobalSoundManager, PlayedSoundIsHeardOnTheDevice)
{
    expectStartGameHeard("QUORVEL_SOUND_RECORDING", false);
}

// As start-up does it: the device opened ahead, on a thread of its own, while the window is made.
TEST(GlobalSoundManager, PlayedSoundIsHeardOnADeviceOpenedAhead)
{
    expectStartGameHeard("QUORVEL_SOUND_RECORDING_AHEAD", true);
}

} // namespace
