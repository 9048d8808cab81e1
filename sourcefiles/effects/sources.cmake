# Sources of the effects subsystem.
list(APPEND QUORVEL_SOURCES
)
