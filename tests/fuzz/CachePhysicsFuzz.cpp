// Any bytes as a mesh cache file, then on to the physics: a mesh the reader accepts and a static
// object takes (at least one triangle) must build its triangle-mesh collision shape, with its
// bounding volume hierarchy, without a crash, as the ground or a platform would at start-up.
#include "FuzzCheck.h"
#include "GameLogic.h"
#include "MeshCache.h"
#include "ReleaseMesh.h"

#include <btBulletCollisionCommon.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    MeshInfo mesh;
    if (!readMeshCache(input, mesh))
        return 0;
    FUZZ_CHECK(mesh.indexCount % 3 == 0);
    if (mesh.indexCount >= 3) {
        btCollisionShape* shape = GameLogic::getInstance()->createTriangleMeshShape(
            static_cast<int>(mesh.indexCount), mesh.positions, mesh.indices);
        // What the scene asks of a static object's shape: its bounding sphere, for the culling.
        btVector3 centre;
        btScalar radius = 0;
        shape->getBoundingSphere(centre, radius);
        auto* meshShape = static_cast<btBvhTriangleMeshShape*>(shape);
        btStridingMeshInterface* triangles = meshShape->getMeshInterface();
        delete meshShape;
        delete triangles;
    }
    releaseMesh(mesh);
    return 0;
}
