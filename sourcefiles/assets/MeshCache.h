// The mesh cache format: how a MeshInfo maps onto the MeshInfoProto message and which messages
// the game accepts back.
#pragma once

#include "MeshInfo.h"
#include "MeshInfoProto.pb.h"

#include <istream>

// The cache message of a mesh: name and counts, then the arrays vertex after vertex, the indices
// and the 16 matrix values in column-major order. The mesh's arrays must hold what its counts say.
proto::MeshInfoProto meshInfoToProto(const MeshInfo& mesh);

// Whether a parsed message can be turned into a mesh: every array holds exactly what the counts
// demand (3 or 2 values per vertex, one per index), every index lies in [0, vertexCount) and the
// matrix has 16 values. Checked before anything is sized from the counts, which come from a file.
bool isWellFormedMesh(const proto::MeshInfoProto& message);

// A mesh with freshly allocated arrays (never freed, like every mesh) holding the message's
// values as stored. The message must be well formed.
MeshInfo meshInfoFromProto(const proto::MeshInfoProto& message);

// Reads one cache file's message from the stream and turns it into a mesh. False, with nothing
// allocated, when the bytes are not such a message, lack a count or are not well formed.
bool readMeshCache(std::istream& input, MeshInfo& outMesh);
