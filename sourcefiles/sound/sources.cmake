# Sources of the sound subsystem.
list(APPEND QUORVEL_SOURCES
    sourcefiles/sound/SoundFile.cpp
    sourcefiles/sound/GlobalSoundManager.cpp
    sourcefiles/sound/SoundDevice.cpp
)
