// The round clock and rules of a round, party mode, and the contact events of each frame.
#include "GameLogic.h"

#include "Cube.h"
#include "GameState.h"
#include "GlobalSoundManager.h"
#include "HarmfulCollider.h"
#include "InputHandler.h"
#include "Platform.h"
#include "Scene.h"
#include "Seats.h"

#include <iostream>

namespace {

constexpr int winnerPoints = 3;
constexpr float roundSpin = 1.0f;
constexpr float winnerSpin = 4.0f;
constexpr double demoRoundPause = 3.0;  // seconds of round time between a win and the next round
                                        // when nobody at the keyboard plays

} // namespace

void GameLogic::update(double frameTime)
{
    InputHandler::getInstance()->handleKeys();
    // Moving the start forward keeps the round time (and the traps' clocks) still while paused
    // or while the player reads the help.
    GameState* state = GameState::getInstance();
    if (isRoundStanding()) {
        roundStartTime += frameTime;
    } else if (state->roundOver && !Seats::getInstance()->isAnyPersonSeated() &&
               getRoundTime() >= roundWonTime + demoRoundPause) {
        // With only the computer playing, nobody is there to press Space: the game goes on by itself.
        startNextRound();
    }
    // Damage counts the time the world simulated, not the frame time: a long frame (a stall, a
    // window drag) steps at most a few sub-steps, and a paused frame steps none.
    processContacts(simulatedTime);
    simulatedTime = 0.0;
}

bool GameLogic::isRoundStanding() const
{
    const GameState* state = GameState::getInstance();
    return state->paused || state->helpShown;
}

void GameLogic::addSimulatedTime(double seconds)
{
    simulatedTime += seconds;
}

void GameLogic::resetGame()
{
    ++roundNumber;
    roundStartTime = readClock();
    Scene::getInstance()->reset();
    GameState* state = GameState::getInstance();
    state->roundOver = false;
    state->spinFactor = roundSpin;
}

void GameLogic::startNextRound()
{
    resetGame();
    std::cout << "New Round" << std::endl;
    GlobalSoundManager::getInstance()->playSound("StartGame");
}

bool GameLogic::checkRoundOver()
{
    GameState* state = GameState::getInstance();
    if (state->roundOver)
        return true;
    if (state->activePlayers.size() != 1)
        return false;
    state->roundOver = true;
    Cube* winner = state->activePlayers.begin()->second;
    winner->score += winnerPoints;
    roundWonTime = getRoundTime();
    std::cout << winner->name << " wins the round" << std::endl;
    GlobalSoundManager::getInstance()->playGameOverSound(winner->name);
    state->spinFactor = winnerSpin;
    return true;
}

bool GameLogic::playerOut(Cube* cube)
{
    GameState* state = GameState::getInstance();
    // By the order of dropping out among the cubes of the round: the first out 0 points, the next
    // 1, and so on (with four cubes 0, 1, 2; the winner gets its 3 above).
    cube->score += static_cast<int>(state->allPlayers.size()) - static_cast<int>(state->activePlayers.size());
    state->activePlayers.erase(cube->name);
    std::cout << cube->name << " is out" << std::endl;
    return checkRoundOver();
}

double GameLogic::getRoundTime()
{
    return readClock() - roundStartTime;
}

void GameLogic::toggleDebug()
{
    GameState* state = GameState::getInstance();
    state->debugMode = !state->debugMode;
}

bool GameLogic::toggleWireframe()
{
    GameState* state = GameState::getInstance();
    state->wireframe = !state->wireframe;
    return state->wireframe;
}

void GameLogic::togglePartyMode()
{
    GameState* state = GameState::getInstance();
    state->partyMode = !state->partyMode;
    // Cubes that are out pick the new freedom up at their reset.
    for (const auto& player : state->activePlayers)
        player.second->applyAngularFactor();
}

void GameLogic::processContacts(double contactTime)
{
    // Reads the manifolds of the last physics step; while paused these are the same every frame.
    btCollisionDispatcher* dispatcher = GameState::getInstance()->dispatcher;
    bool cowSoundPlayed = false;
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() <= 0)
            continue;
        auto* a = static_cast<SceneObject*>(manifold->getBody0()->getUserPointer());
        auto* b = static_cast<SceneObject*>(manifold->getBody1()->getUserPointer());
        if (!a || !b)
            continue;
        const int kindA = a->getType();
        const int kindB = b->getType();
        if (kindA == typeCube && kindB == typeCube && !cowSoundPlayed) {
            GlobalSoundManager::getInstance()->playSound("Muh");
            cowSoundPlayed = true;
        }
        // Only this order counts: cubes join the world before the traps, so Bullet lists them first.
        if (kindA == typeCube && kindB == typeTrap)
            static_cast<HarmfulCollider*>(b)->hitCube(static_cast<Cube*>(a), contactTime);
    }
}
