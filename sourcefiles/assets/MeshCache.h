// The mesh cache format: how a MeshInfo maps onto the MeshInfoProto message and which messages
// the game accepts back.
#pragma once

#include "MeshInfo.h"
#include "MeshInfoProto.pb.h"

#include <istream>
#include <string>

// The cache message of a mesh: name and counts, then the arrays vertex after vertex, the indices
// and the 16 matrix values in column-major order. The mesh's arrays must hold what its counts say.
proto::MeshInfoProto meshInfoToProto(const MeshInfo& mesh);

// Whether a parsed message can be turned into a mesh: both counts present, the index count a
// multiple of 3 (whole triangles), every array holding exactly what the counts demand (3 or 2
// values per vertex, one per index), every index in [0, vertexCount) and 16 matrix values. Checked
// before anything is sized from the counts, which come from a file. Empty when it can; otherwise
// what is wrong, in a few words ("index count 2 is not a multiple of 3").
std::string meshCacheProblem(const proto::MeshInfoProto& message);
bool isWellFormedMesh(const proto::MeshInfoProto& message);

// A mesh with freshly allocated arrays (never freed, like every mesh) holding the message's
// values as stored. The message must be well formed.
MeshInfo meshInfoFromProto(const proto::MeshInfoProto& message);

// Reads one cache file's message from the stream and turns it into a mesh. False, with nothing
// allocated, when the bytes are not such a message, lack a count or are not well formed.
// outProblem says why a file was refused, in a few words.
bool readMeshCache(std::istream& input, MeshInfo& outMesh, std::string& outProblem);
bool readMeshCache(std::istream& input, MeshInfo& outMesh);
