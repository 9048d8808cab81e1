# Sources of the assets subsystem.
list(APPEND QUORVEL_SOURCES
)
