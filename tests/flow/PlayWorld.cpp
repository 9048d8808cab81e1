// The play tests' world: the real level stepped in the game's frame order.
#include "PlayWorld.h"

#include "Cube.h"
#include "FlameThrower.h"
#include "Game.h"
#include "GameLogic.h"
#include "GameState.h"
#include "GlobalSoundManager.h"
#include "InputHandler.h"
#include "Laser.h"
#include "Laserbeam.h"
#include "Scene.h"

#include <cstdlib>
#include <sstream>

namespace playworld {

namespace {

bool isPlaying(ALuint source)
{
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

} // namespace

PlayWorld& PlayWorld::get()
{
    static PlayWorld* world = new PlayWorld();
    return *world;
}

PlayWorld::PlayWorld()
{
    // OpenAL Soft's silent device: the sources play (and report it) without a sound card.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // Importing the level writes the mesh cache, so the data folder is a scratch copy.
    testsupport::useScratchDataFolder();
    GameState::getInstance()->loadBinaries = false;
    seated = Seats::getInstance()->kinds;
    testsupport::ensureWindow();
    GameState::getInstance()->running = true;
    GlobalSoundManager::getInstance();
    Scene::getInstance()->init();
    // The first update moves the pending objects (level pieces, ornaments, the beam) into the list.
    frame();
}

void PlayWorld::startRound()
{
    Seats::getInstance()->seat(seated);
    keyboard.releaseAll();
    for (auto& entry : InputHandler::getInstance()->keyStates)
        entry.second = false;
    GameState* state = GameState::getInstance();
    state->paused = false;
    state->helpShown = false;
    state->partyMode = false;
    state->debugMode = false;
    state->wireframe = false;
    state->frustumCulling = false;
    state->running = true;

    // A first round puts everything back; one frame then refreshes the contacts of the last step,
    // and a second round restarts the clock from here.
    GameLogic::getInstance()->resetGame();
    frame();
    GameLogic::getInstance()->resetGame();
    for (const auto& player : state->allPlayers) {
        Cube* cube = player.second;
        cube->score = 0;
        cube->jumped = false;
        cube->falling = false;
        cube->hitSoundBlocked = false;
        cube->hitSoundTimer = 0.2f;
    }
    silence();
}

void PlayWorld::frame(double dt)
{
    clock.advance(dt);
    // The game's own frame update: logic, then (unless paused) steering, physics and objects.
    update(dt);
    // What the step reported to the game logic, for the contact pass of the next frame.
    lastStepTime = GameLogic::getInstance()->simulatedTime;
}

void PlayWorld::frames(int count, double dt)
{
    for (int i = 0; i < count; ++i)
        frame(dt);
}

void PlayWorld::runUntilRoundTime(double roundTime, double dt)
{
    while (GameLogic::getInstance()->getRoundTime() < roundTime - 1e-9)
        frame(dt);
}

Cube* PlayWorld::cube(const std::string& name)
{
    return GameState::getInstance()->allPlayers.at(name);
}

FlameThrower* PlayWorld::flameThrower()
{
    return Scene::getInstance()->flameThrower;
}

Laser* PlayWorld::laser()
{
    for (SceneObject* object : Scene::getInstance()->objects) {
        if (auto* found = dynamic_cast<Laser*>(object))
            return found;
    }
    return nullptr;
}

Laserbeam* PlayWorld::beam()
{
    return laser()->beam;
}

void PlayWorld::place(Cube* cube, float x, float y, float z)
{
    btTransform placement;
    placement.setIdentity();
    placement.setOrigin(btVector3(x, y, z));
    btRigidBody* body = cube->getRigidBody();
    body->setWorldTransform(placement);
    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->activate(true);
    // Forget the contacts of the old place: Bullet would otherwise push the cube back towards
    // whatever it touched there (the game only moves cubes that touch nothing).
    GameState* state = GameState::getInstance();
    state->dynamicsWorld->updateSingleAabb(body);
    state->broadphase->getOverlappingPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(), state->dispatcher);
}

glm::vec3 PlayWorld::position(Cube* cube)
{
    const btVector3 origin = cube->getRigidBody()->getWorldTransform().getOrigin();
    return glm::vec3(origin.x(), origin.y(), origin.z());
}

glm::vec3 PlayWorld::velocity(Cube* cube)
{
    const btVector3 v = cube->getRigidBody()->getLinearVelocity();
    return glm::vec3(v.x(), v.y(), v.z());
}

glm::vec3 PlayWorld::startPosition(Cube* cube)
{
    return glm::vec3(cube->startMatrix[12], cube->startMatrix[13], cube->startMatrix[14]);
}

void PlayWorld::silence()
{
    GlobalSoundManager* sound = GlobalSoundManager::getInstance();
    alSourceStop(sound->defaultSound->source);
    for (const auto& group : sound->soundGroups) {
        for (const auto& file : group.second)
            alSourceStop(file->source);
    }
    for (const auto& announcement : sound->gameOverSounds)
        alSourceStop(announcement.second->source);
}

int PlayWorld::playingInGroup(const std::string& group)
{
    int playing = 0;
    for (const auto& file : GlobalSoundManager::getInstance()->soundGroups.at(group)) {
        if (isPlaying(file->source))
            ++playing;
    }
    return playing;
}

bool PlayWorld::announcementPlaying(const std::string& name)
{
    return isPlaying(GlobalSoundManager::getInstance()->gameOverSounds.at(name)->source);
}

std::string PlayWorld::playingSummary()
{
    GlobalSoundManager* sound = GlobalSoundManager::getInstance();
    std::ostringstream summary;
    if (isPlaying(sound->defaultSound->source))
        summary << "Sound.wav ";
    for (const auto& group : sound->soundGroups) {
        const int playing = playingInGroup(group.first);
        if (playing == 1)
            summary << group.first << " ";
        else if (playing > 1)
            summary << group.first << "x" << playing << " ";
    }
    for (const auto& announcement : sound->gameOverSounds) {
        if (isPlaying(announcement.second->source))
            summary << "GameOver/" << announcement.first << " ";
    }
    std::string text = summary.str();
    if (!text.empty())
        text.pop_back();
    return text;
}

bool PlayWorld::touching(SceneObject* a, SceneObject* b, SceneObject** outFirst)
{
    btCollisionDispatcher* dispatcher = GameState::getInstance()->dispatcher;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0)
            continue;
        auto* first = static_cast<SceneObject*>(manifold->getBody0()->getUserPointer());
        auto* second = static_cast<SceneObject*>(manifold->getBody1()->getUserPointer());
        if ((first == a && second == b) || (first == b && second == a)) {
            if (outFirst)
                *outFirst = first;
            return true;
        }
    }
    return false;
}

} // namespace playworld
