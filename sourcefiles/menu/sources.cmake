# Sources of the menus: the title, pause, settings, players and controls screens and the scoreboard.
list(APPEND QUORVEL_SOURCES
    sourcefiles/menu/MenuScreen.cpp
    sourcefiles/menu/FrontDoor.cpp
)
