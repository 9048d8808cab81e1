// The level built anew for another arena between rounds: every arena builds and draws, nothing of
// the old level stays behind, and "random" plays another arena every round.
#include "Arena.h"
#include "ArenaPlay.h"
#include "Cube.h"
#include "FlameThrower.h"
#include "GameLogic.h"
#include "GameState.h"
#include "MeshObject.h"
#include "MeshStorage.h"
#include "PlayWorld.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using playworld::PlayWorld;

// Builds the level of the arena in place of the one played, out of the test's console.
void playArena(const std::string& name)
{
    testing::internal::CaptureStdout();
    ArenaPlay::getInstance()->choose(name);
    Scene::getInstance()->rebuildLevel();
    testing::internal::GetCapturedStdout();
}

std::set<std::string> levelPieceNames()
{
    std::set<std::string> names;
    for (SceneObject* object : Scene::getInstance()->levelObjects)
        names.insert(object->getName());
    return names;
}

} // namespace

// Each arena's pieces, laser and fire are built from its own meshes (their buffers made without a
// GL error), the cubes start where its level puts them, and frames of it are simulated; back in
// today's level everything is as before. (The built game draws every arena in ArenaRound.)
TEST(ArenaScene, EveryArenaIsBuiltWithoutAGlError)
{
    PlayWorld& world = PlayWorld::get();
    std::vector<std::string> arenas = arenaNames();
    arenas.push_back(defaultArenaName);
    for (const std::string& name : arenas) {
        SCOPED_TRACE(name);
        playArena(name);
        world.startRound();
        const Arena& arena = ArenaPlay::getInstance()->arena;
        std::set<std::string> expected = {"Ground", "Platform", "Platform2", "Wall", "Laser1", "Laserbeam1"};
        for (const ArenaPiece& piece : arena.pieces)
            expected.insert(piece.mesh);
        EXPECT_EQ(levelPieceNames(), expected);
        const MeshStorage* storage = MeshStorage::getInstance();
        EXPECT_EQ(storage->meshFolder, arena.folder);
        for (const auto& [cubeName, cube] : GameState::getInstance()->allPlayers) {
            SCOPED_TRACE(cubeName);
            const glm::vec3 start(storage->getMesh(cubeName).modelMatrix[3]);
            const glm::vec3 at = world.position(cube);
            EXPECT_LT(glm::length(at - start), 1e-4f);
        }
        const glm::vec3 fire(storage->getMesh("FlameThrower").modelMatrix[3]);
        const btVector3 fireBody = Scene::getInstance()->flameThrower->rigidBody->getWorldTransform().getOrigin();
        EXPECT_NEAR(fireBody.x(), fire.x, 1e-3f);
        EXPECT_NEAR(fireBody.z(), fire.z, 1e-3f);
        world.frames(2);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Another arena leaves no body, no program and no vertex array of the old level behind: the
// world holds as many bodies as before, and the old pieces' GL objects are gone (a shared
// program stays while the new pieces use it).
TEST(ArenaScene, RebuildingLeavesNothingOfTheOldLevelBehind)
{
    PlayWorld::get();
    btDiscreteDynamicsWorld* physics = GameState::getInstance()->dynamicsWorld;
    const int bodies = physics->getNumCollisionObjects();
    std::vector<GLuint> programs;
    std::vector<GLuint> vertexArrays;
    for (SceneObject* object : Scene::getInstance()->levelObjects) {
        programs.push_back(static_cast<MeshObject*>(object)->program);
        vertexArrays.push_back(static_cast<MeshObject*>(object)->vertexArray);
    }
    const int builds = GameState::getInstance()->levelBuild;

    playArena("bridge");  // one piece more
    EXPECT_EQ(physics->getNumCollisionObjects(), bodies + 1);
    playArena(defaultArenaName);
    EXPECT_EQ(physics->getNumCollisionObjects(), bodies);
    EXPECT_EQ(GameState::getInstance()->levelBuild, builds + 2);
    // Objects made from the same shaders share one program: an old piece's program lives on only
    // as the program of a piece the new level has.
    std::set<GLuint> livePrograms;
    for (SceneObject* object : Scene::getInstance()->levelObjects)
        livePrograms.insert(static_cast<MeshObject*>(object)->program);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        EXPECT_TRUE(!glIsProgram(programs[i]) || livePrograms.count(programs[i]) == 1) << "program " << programs[i];
        EXPECT_FALSE(glIsVertexArray(vertexArrays[i])) << "vertex array " << vertexArrays[i];
    }
    // Every body in the world belongs to an object the scene still has.
    std::set<SceneObject*> live(Scene::getInstance()->objects.begin(), Scene::getInstance()->objects.end());
    live.insert(Scene::getInstance()->pendingObjects.begin(), Scene::getInstance()->pendingObjects.end());
    live.insert(Scene::getInstance()->flameThrower);
    for (int i = 0; i < physics->getNumCollisionObjects(); ++i)
        EXPECT_EQ(live.count(static_cast<SceneObject*>(physics->getCollisionObjectArray()[i]->getUserPointer())), 1u);
}

// With "random" every new round plays another arena than the last one, drawn from the arenas
// there are, and the level is built anew for it.
TEST(ArenaScene, RandomPlaysAnotherArenaEveryRound)
{
    PlayWorld& world = PlayWorld::get();
    playArena(randomArenaWord);
    ASSERT_TRUE(ArenaPlay::getInstance()->random);
    std::set<std::string> seen;
    for (int round = 0; round < 12; ++round) {
        const std::string before = ArenaPlay::getInstance()->arena.name;
        const int builds = GameState::getInstance()->levelBuild;
        testing::internal::CaptureStdout();
        GameLogic::getInstance()->resetGame();
        testing::internal::GetCapturedStdout();
        const std::string after = ArenaPlay::getInstance()->arena.name;
        EXPECT_NE(after, before);
        EXPECT_TRUE(arenaExists(after)) << after;
        EXPECT_EQ(GameState::getInstance()->levelBuild, builds + 1);
        seen.insert(after);
        world.frames(1);
    }
    EXPECT_GE(seen.size(), 3u);
}
