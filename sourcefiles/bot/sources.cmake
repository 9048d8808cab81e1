# Sources of the computer players: they read the world as a person sees it and fill a steering value.
list(APPEND QUORVEL_SOURCES
    sourcefiles/bot/Brain.cpp
    sourcefiles/bot/ComputerPlayers.cpp
    sourcefiles/bot/LevelMap.cpp
    sourcefiles/bot/TrapWatch.cpp
)
