// Test helpers of the assets subsystem: a private data folder to run in, folder snapshots,
// COLLADA level files written by the tests themselves, and a program's picture read back.
#pragma once

#include "Gl.h"
#include "MeshInfo.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetstest {

// A vertex shader that covers the whole target with one triangle, from the vertex number alone.
extern const char* const coveringVertexShader;

// Draws the program's covering triangle (three vertices, no attributes; uniforms and textures as
// the caller set them) into a new width x height RGBA8 target with blending and the depth test
// off, and reads it back: 4 bytes a pixel, bottom row first.
std::vector<unsigned char> drawCovering(GLuint program, int width, int height);

// A fresh temporary directory with an empty data folder tree ("Quorvel/Meshfiles/protoBinaries/",
// "Quorvel/Shaderfiles/", "Quorvel/Texturefiles/") that is the working directory while the object
// lives; afterwards the repository root is the working directory again and the directory is gone.
// The shader programs linked meanwhile are kept in its "cache" folder (XDG_CACHE_HOME), not among
// the player's.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;  // absolute

private:
    std::optional<std::string> savedCacheHome;  // XDG_CACHE_HOME before
};

// Every regular file below the folder (relative path -> contents), to prove that nothing was written.
std::map<std::string, std::string> snapshotFolder(const std::string& folder);

// One geometry of a COLLADA file. Corners list, per corner, the position index, then the normal
// index (if there are normals), then the texture coordinate index (if there are uvs).
struct DaeGeometry {
    std::string id;
    std::vector<float> positions;   // x, y, z per point
    std::vector<float> normals;     // x, y, z per normal; empty: the geometry has no NORMAL input
    std::vector<float> uvs;         // u, v per coordinate; empty: no TEXCOORD input
    std::vector<int> corners;
    std::string primitive = "triangles"; // or "lines"
};

// One scene node: its id (Assimp names the node after it), its own transformation as COLLADA
// writes it (16 numbers, row after row), the geometries it instances and its children.
struct DaeNode {
    std::string id;
    std::vector<float> matrix;      // row-major; empty: identity
    std::vector<std::string> geometries;
    std::vector<DaeNode> children;
};

// A vertex of the mesh placed by its model matrix.
glm::vec3 worldVertex(const MeshInfo& mesh, std::uint32_t index);
// Height of the mesh's highest surface straight below (x, z) and at most belowY, if any triangle covers it.
std::optional<float> surfaceHeightBelow(const MeshInfo& mesh, float x, float z, float belowY);

// A Y-up COLLADA document. Every geometry instance gets a material of its own, so that the
// import's mesh optimisation keeps two meshes of one node apart.
std::string makeCollada(const std::vector<DaeGeometry>& geometries, const std::vector<DaeNode>& nodes);

} // namespace assetstest
