# Sources of the flow subsystem.
list(APPEND QUORVEL_SOURCES
)
