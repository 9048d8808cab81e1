# Sources of the steering: the one value per cube and frame, the sources that fill it, and the
# seats that say which source steers each cube.
list(APPEND QUORVEL_SOURCES
    sourcefiles/steering/Controller.cpp
    sourcefiles/steering/KeyboardSteering.cpp
    sourcefiles/steering/Seats.cpp
    sourcefiles/steering/GamepadSteering.cpp
    sourcefiles/steering/Gamepads.cpp
    sourcefiles/steering/GamepadMappings.cpp
)
