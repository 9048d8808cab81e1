// Fingerprints that tell whether two runs of the game are the same: of the level data a match is
// built from, and of the world a frame leaves behind.
#pragma once

#include "Digest.h"

#include <cstdint>
#include <string>

class MeshStorage;
struct Arena;

// Of the meshes the game builds its level from (levelMeshNames()), as they were loaded, from the
// mesh cache or from the level's import alike: per mesh, in the order of its cache file's name,
// that name, the bytes of its cache file and their count. Nothing else counts: not the level file
// itself, not other files beside the cache. Equal to the digest of those cache files on disk
// that format 1 replays hold.
std::uint64_t levelDigest(const MeshStorage& storage);

// Of an arena as it was loaded: its name, levelDigest() of its meshes, then each further piece's
// name, texture and cached bytes. What a replay recorded in an arena checks.
std::uint64_t arenaDigest(const Arena& arena, const MeshStorage& storage);

// Of the world as the rules see it: each cube's position, rotation, velocity, spin, health and
// score (by name), the cubes still in the round, the round's number, time, winner, pause and
// party mode, and who sits in each seat.
// Drawing, sounds and the camera do not enter it.
std::uint64_t worldDigest();

