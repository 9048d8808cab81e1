# Sources of the flow subsystem.
list(APPEND QUORVEL_SOURCES
    sourcefiles/flow/GameLogicPhysics.cpp
    sourcefiles/flow/Camera.cpp
    sourcefiles/flow/Scene.cpp
    sourcefiles/flow/ArenaPlay.cpp
    sourcefiles/flow/GameLogic.cpp
    sourcefiles/flow/InputHandler.cpp
)
