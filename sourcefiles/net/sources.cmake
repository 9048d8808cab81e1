# Sources of network play: the messages and their checked encoding, the world as a snapshot, and
# the session of a host or a client. Above the rules, below the start-up and frame loop.
list(APPEND QUORVEL_SOURCES
    sourcefiles/net/NetMessages.cpp
    sourcefiles/net/WorldSnapshot.cpp
    sourcefiles/net/NetSession.cpp
)
