// The game logic's singleton and the physics helpers every body is built with.
#include "GameLogic.h"

#include "Platform.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

GameLogic* GameLogic::getInstance()
{
    static GameLogic* instance = new GameLogic();
    return instance;
}

GameLogic::GameLogic()
{
    // The first round starts when the game logic is first needed, while the scene builds its objects.
    roundStartTime = readClock();
}

btCollisionShape* GameLogic::createTriangleMeshShape(int indexCount, const float* positions, const unsigned int* indices)
{
    // 32-bit indices and 4-component vertices. Bullet keeps pointers to the mesh and the shape
    // for the body's whole life, so neither is ever freed.
    auto* triangles = new btTriangleMesh(true, true);
    const auto corner = [&](int at) {
        const unsigned int v = indices[at];
        return btVector3(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
    };
    // A trailing partial triangle (an index count that is not a multiple of three) is dropped.
    for (int i = 0; i + 2 < indexCount; i += 3)
        triangles->addTriangle(corner(i), corner(i + 1), corner(i + 2), false);
    return new btBvhTriangleMeshShape(triangles, true, true);
}

float* GameLogic::mat4ToFloat16(const glm::mat4& matrix)
{
    auto* array = new float[16];
    const float* values = glm::value_ptr(matrix);
    std::copy(values, values + 16, array);
    return array;
}

glm::mat4 GameLogic::float16ToMat4(const float* array)
{
    return glm::make_mat4(array);
}
