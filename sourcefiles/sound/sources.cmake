# Sources of the sound subsystem.
list(APPEND QUORVEL_SOURCES
)
