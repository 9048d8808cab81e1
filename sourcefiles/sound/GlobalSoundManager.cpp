// The single owner of all sound: the OpenAL device and context and every sound of the game.
#include "GlobalSoundManager.h"

#include "Fatal.h"
#include "GameState.h"
#include "SoundDevice.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <utility>

namespace {

struct SoundGroup {
    std::string name;
    std::vector<std::string> files; // relative to the audio folder; the random choice indexes this order
};

// "prefix<first>.wav" ... "prefix<last>.wav", no gaps, no leading zeros.
std::vector<std::string> numbered(const std::string& prefix, int first, int last)
{
    std::vector<std::string> files;
    for (int i = first; i <= last; ++i)
        files.push_back(prefix + std::to_string(i) + ".wav");
    return files;
}

// The catalogue, in loading order: these groups, then the announcements, then the party groups.
// Groups nothing asks for yet ("HitNiedlich", "Boing") are loaded all the same.
const std::vector<SoundGroup>& gameGroups()
{
    static const std::vector<SoundGroup> groups = {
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
        // Every party sound lies in "PartyMode/", this one too: one spelling of the folder keeps a
        // checkout working on file systems that do not tell case apart.
        {"ShootUp", {"PartyMode/Akua1.wav"}},
    };
    return groups;
}

const std::vector<std::pair<std::string, std::string>>& announcements()
{
    static const std::vector<std::pair<std::string, std::string>> sounds = {
        {"Blue", "GameOver/Blue.wav"},
        {"Red", "GameOver/Red.wav"},
        {"Green", "GameOver/Green.wav"},
        {"Yellow", "GameOver/Yellow.wav"},
        {"HasWonTheGame", "GameOver/HasWonTheGame.wav"},
        {"Fatality", "GameOver/Fatality.wav"},
    };
    return sounds;
}

// A group named like another one plus "Party" replaces it while party mode is on.
const char* const partySuffix = "Party";

const std::vector<SoundGroup>& partyGroups()
{
    static const std::vector<SoundGroup> groups = {
        {"StartPartyMode", numbered("PartyMode/PartyOn", 1, 5)},
        {"EndPartyMode", {"PartyMode/PartyOff1.wav", "PartyMode/PartyOff2.wav"}},
        {"BoingParty", numbered("PartyMode/Hua", 1, 10)},
        {"MuhParty", {"PartyMode/Agisha1.wav", "PartyMode/Bambino1.wav", "PartyMode/Sha1.wav", "PartyMode/Sha2.wav"}},
        {"FallingParty", {"PartyMode/Tot1.wav", "PartyMode/deda1.wav"}},
        {"WinningParty", numbered("PartyMode/WieGut", 1, 5)},
    };
    return groups;
}

// One sound of the catalogue. OpenAL keeps its own copy of the samples in the buffer, so the
// file's copy goes once it is uploaded: the catalogue's 3.5 MB are held once, not twice.
std::unique_ptr<SoundFile> loadSound(const std::string& path, ALCdevice* device, ALCcontext* context)
{
    auto sound = std::make_unique<SoundFile>(path, false, device, context);
    sound->releaseSamples();
    return sound;
}

} // namespace

GlobalSoundManager* GlobalSoundManager::getInstance()
{
    static GlobalSoundManager* instance = new GlobalSoundManager();
    return instance;
}

GlobalSoundManager::GlobalSoundManager()
{
    // No file is touched before the device and context exist.
    const SoundDevice opened = takeSoundDevice();
    device = opened.device;
    if (!device)
        fatalError("Error in GlobalSoundManager: No Sound Device found");
    context = opened.context;
    alcMakeContextCurrent(context);
    if (!context)
        fatalError("Error in GlobalSoundManager: Error in creating the context");

    defaultSound = loadSound(audioFolder + "Sound.wav", device, context);
    registerSounds();
    applyVolume();
}

void GlobalSoundManager::close()
{
    if (!device)
        return;
    std::vector<SoundFile*> sounds = {defaultSound.get()};
    for (const auto& [name, group] : soundGroups) {
        for (const auto& sound : group)
            sounds.push_back(sound.get());
    }
    for (const auto& [name, sound] : gameOverSounds)
        sounds.push_back(sound.get());
    // A buffer cannot go while a source still holds it: the sources first.
    for (SoundFile* sound : sounds) {
        alSourceStop(sound->source);
        alDeleteSources(1, &sound->source);
        sound->source = 0;
    }
    for (SoundFile* sound : sounds) {
        alDeleteBuffers(1, &sound->buffer);
        sound->buffer = 0;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
}

void GlobalSoundManager::applyVolume() const
{
    if (!context)
        return;
    const int volume = std::clamp(GameState::getInstance()->volume, 0, 100);
    alListenerf(AL_GAIN, muted ? 0.0f : static_cast<float>(volume) / 100.0f);
}

void GlobalSoundManager::toggleMute()
{
    muted = !muted;
    applyVolume();
}

void GlobalSoundManager::registerSounds()
{
    for (const SoundGroup& group : gameGroups())
        soundGroups[group.name] = loadSoundGroup(group.files);
    for (const auto& [name, file] : announcements())
        gameOverSounds[name] = loadSound(audioFolder + file, device, context);
    for (const SoundGroup& group : partyGroups())
        soundGroups[group.name] = loadSoundGroup(group.files);
}

std::vector<std::unique_ptr<SoundFile>> GlobalSoundManager::loadSoundGroup(const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<SoundFile>> files;
    for (const std::string& name : names)
        files.push_back(loadSound(audioFolder + name, device, context));
    return files;
}

void GlobalSoundManager::playSound(const std::string& name)
{
    if (silenced)
        return;
    if (onPlayed)
        onPlayed(name);
    playGroup(name);
}

void GlobalSoundManager::playGroup(const std::string& name)
{
    if (!context)
        return;
    const auto group = soundGroups.find(name);
    if (group == soundGroups.end()) {
        defaultSound->play();
        return;
    }
    if (GameState::getInstance()->partyMode) {
        const auto party = soundGroups.find(name + partySuffix);
        if (party != soundGroups.end()) {
            playRandomSound(party->second);
            return;
        }
    }
    playRandomSound(group->second);
}

void GlobalSoundManager::playGameOverSound(const std::string& name)
{
    if (silenced)
        return;
    if (onPlayed)
        onPlayed(announcementMark + name);
    if (!context)
        return;
    if (GameState::getInstance()->partyMode) {
        playGroup("WinningParty");
        return;
    }
    const auto announcement = gameOverSounds.find(name);
    assert(announcement != gameOverSounds.end() && "only the four cube names are announced");
    if (announcement == gameOverSounds.end()) {
        defaultSound->play(); // a release build stays on its feet
        return;
    }
    announcement->second->play();
}

void GlobalSoundManager::playRandomSound(const std::vector<std::unique_ptr<SoundFile>>& list)
{
    list[static_cast<std::size_t>(std::rand()) % list.size()]->play();
}
