# Sources of the application shell: game state, configuration, start-up and the frame loop.
list(APPEND QUORVEL_SOURCES
    sourcefiles/shell/Fatal.cpp
    sourcefiles/shell/Platform.cpp
    sourcefiles/shell/GameState.cpp
    sourcefiles/shell/Config.cpp
    sourcefiles/shell/Options.cpp
    sourcefiles/shell/Screenshot.cpp
    sourcefiles/shell/Game.cpp
)
