# Sources of the base every folder uses: game state, settings, the platform's doors (keys, clock,
# window), where the data lives, the checked reading of input files, the
# fingerprint of bytes and the fatal helper.
list(APPEND QUORVEL_SOURCES
    sourcefiles/shell/Fatal.cpp
    sourcefiles/shell/Platform.cpp
    sourcefiles/shell/SettingsFile.cpp
    sourcefiles/shell/GameState.cpp
    sourcefiles/shell/Config.cpp
    sourcefiles/shell/DataFolder.cpp
    sourcefiles/shell/Digest.cpp
    sourcefiles/shell/InputFile.cpp
)
