// The round clock and rules of a round, party mode, and the contact events of each frame.
#include "GameLogic.h"

#include "ArenaPlay.h"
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
constexpr double demoMatchPause = 8.0;  // the same after the deciding round: the scoreboard stays longer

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
               getRoundTime() >= roundWonTime + (state->matchOver ? demoMatchPause : demoRoundPause)) {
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
    if (GameState::getInstance()->matchOver)
        clearMatch();
    roundOrder.clear();
    ++roundNumber;
    roundStartTime = readClock();
    // With arena=random every round is played in another arena.
    ArenaPlay::getInstance()->nextRound();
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
    roundOrder.push_back(winner->name);
    ++roundWins[winner->name];
    roundWonTime = getRoundTime();
    std::cout << winner->name << " wins the round" << std::endl;
    GlobalSoundManager::getInstance()->playGameOverSound(winner->name);
    state->spinFactor = winnerSpin;
    decideMatch();
    return true;
}

void GameLogic::startNewMatch()
{
    clearMatch();
    startNextRound();
}

void GameLogic::clearMatch()
{
    GameState* state = GameState::getInstance();
    for (const auto& player : state->allPlayers)
        player.second->score = 0;
    roundWins.clear();
    matchWinner.clear();
    state->matchOver = false;
    std::cout << "New match" << std::endl;
}

void GameLogic::decideMatch()
{
    GameState* state = GameState::getInstance();
    if (state->matchPoints <= 0 || state->matchOver)
        return;
    // A cube's place in this round: its index in roundOrder (the winner's is the highest).
    const auto place = [this](const std::string& name) {
        for (std::size_t i = 0; i < roundOrder.size(); ++i) {
            if (roundOrder[i] == name)
                return static_cast<int>(i);
        }
        return -1;
    };
    const Cube* best = nullptr;
    for (const auto& [name, cube] : state->allPlayers) {
        if (cube->score < state->matchPoints)
            continue;
        if (!best || cube->score > best->score ||
            (cube->score == best->score &&
             (roundWins[name] > roundWins[best->name] ||
              (roundWins[name] == roundWins[best->name] && place(name) > place(best->name)))))
            best = cube;
    }
    if (!best)
        return;
    state->matchOver = true;
    matchWinner = best->name;
    std::cout << matchWinner << " wins the match" << std::endl;
}

std::vector<std::string> GameLogic::roundPlaces() const
{
    return std::vector<std::string>(roundOrder.rbegin(), roundOrder.rend());
}

bool GameLogic::playerOut(Cube* cube)
{
    GameState* state = GameState::getInstance();
    // By the order of dropping out among the cubes of the round: the first out 0 points, the next
    // 1, and so on (with four cubes 0, 1, 2; the winner gets its 3 above).
    cube->score += static_cast<int>(state->allPlayers.size()) - static_cast<int>(state->activePlayers.size());
    state->activePlayers.erase(cube->name);
    roundOrder.push_back(cube->name);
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
        // Cubes built at start-up join the world before the traps, so Bullet lists them first; a
        // cube built later for a newly taken seat comes after them.
        if (kindA == typeCube && kindB == typeTrap)
            static_cast<HarmfulCollider*>(b)->hitCube(static_cast<Cube*>(a), contactTime);
        else if (kindA == typeTrap && kindB == typeCube)
            static_cast<HarmfulCollider*>(a)->hitCube(static_cast<Cube*>(b), contactTime);
    }
}
