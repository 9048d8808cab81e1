# Sources of the replays: the replay file, the digests a replay is checked against, and the
# session that records a match or plays one back in place of the clock, the keys and the steering.
list(APPEND QUORVEL_SOURCES
    sourcefiles/replay/ReplayFile.cpp
    sourcefiles/replay/WorldDigest.cpp
    sourcefiles/replay/ReplaySession.cpp
)
