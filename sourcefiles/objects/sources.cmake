# Sources of the objects subsystem.
list(APPEND QUORVEL_SOURCES
)
