# Sources of the steering: the one value per cube and frame, and the sources that fill it.
list(APPEND QUORVEL_SOURCES
    sourcefiles/steering/Controller.cpp
    sourcefiles/steering/KeyboardSteering.cpp
)
