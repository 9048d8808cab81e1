# Sources of the top of the game, which uses every other folder and is used by none: the
# command line, start-up, the frame loop, shut-down and the screenshot of the last frame.
list(APPEND QUORVEL_SOURCES
    sourcefiles/app/Options.cpp
    sourcefiles/app/ArenaChoice.cpp
    sourcefiles/app/Screenshot.cpp
    sourcefiles/app/Game.cpp
)
