# Sources of the computer players: they read the world as a person sees it and fill a steering value.
list(APPEND QUORVEL_SOURCES
    sourcefiles/bot/ComputerPlayers.cpp
)
