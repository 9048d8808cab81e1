// The single owner of all sound: the OpenAL device and context and every sound of the game.
#pragma once

#include "DataFolder.h"
#include "SoundFile.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What onPlayed hears before a winner's name when the winner's announcement plays.
constexpr const char* announcementMark = "!";

// Created by the first getInstance() during start-up and never destroyed. Takes the default
// OpenAL device that start-up opened ahead, or opens it (SoundDevice.h; which one is OpenAL
// Soft's choice, e.g. ALSOFT_DRIVERS; the game never picks a driver), loads the whole catalogue of sounds from "Quorvel/Audiofiles/" and plays them by group
// name, one sound of the group at random. In party mode "Boing", "Muh" and "Falling" play from
// their "...Party" groups and a winner is cheered by "WinningParty" instead of the announcement.
// A missing device, context or file ends the process. The sounds, the context and the device are
// kept until the game's shut-down closes them; the manager itself is never destroyed.
class GlobalSoundManager {
public:
    static GlobalSoundManager* getInstance();

    // At the game's shut-down: stops and deletes every sound's source and buffer, releases the
    // context and closes the device, so OpenAL has nothing left to complain about at exit. Every
    // later play or volume change does nothing.
    void close();

    // Plays one sound of the group; a group the catalogue does not have plays defaultSound.
    void playSound(const std::string& name);
    // Plays the winner's announcement ("Blue", "Red", "Green" or "Yellow"), or in party mode a
    // "WinningParty" sound.
    void playGameOverSound(const std::string& name);

    // listening in (network play)
    // Told of every sound the game plays, before it plays: the group's name, or
    // announcementMark and the winner's name for an announcement. Unset: nobody listens.
    std::function<void(const std::string&)> onPlayed;
    // While set, nothing plays and nobody is told: a network client's own world makes no sound,
    // the host's sounds are the ones it hears.
    bool silenced = false;

    // volume
    // Sets the listener's gain: the setting volume (0..100, held inside that range) as 0..1,
    // or 0 while muted. Called at construction and by every change.
    void applyVolume() const;
    // M: all sound off, or back at the set volume.
    void toggleMute();
    bool muted = false;   // switched by toggleMute; the set volume is kept

    std::string audioFolder = dataFolder() + "Audiofiles/"; // prefix of every sound file's path
    ALCdevice* device = nullptr;                     // the default device; open until close()
    ALCcontext* context = nullptr;                   // current from construction until close()
    std::unique_ptr<SoundFile> defaultSound;         // "Sound.wav"
    std::map<std::string, std::vector<std::unique_ptr<SoundFile>>> soundGroups; // catalogue order; never empty
    std::map<std::string, std::unique_ptr<SoundFile>> gameOverSounds;           // "Blue" ... "Fatality"

    // loading (construction only)
    void registerSounds();
    std::vector<std::unique_ptr<SoundFile>> loadSoundGroup(const std::vector<std::string>& names);

    // Plays the sound at rand() modulo the list's length (the game never seeds rand, so the
    // choices repeat from run to run).
    void playRandomSound(const std::vector<std::unique_ptr<SoundFile>>& list);

private:
    GlobalSoundManager();
    // playSound's work once the listener was told: one sound of the group, or of its party group.
    void playGroup(const std::string& name);
};
