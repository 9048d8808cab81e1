// The computer players: each frame, the steering a computer seat's cube gets, chosen as a person
// at its keys would choose it.
#pragma once

#include "Steering.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

class Brain;
class Cube;
class LevelMap;
class TrapWatch;

// How well the computer plays; parsed from "easy", "normal", "hard".
enum class BotLevel { easy, normal, hard };

// The name of a level as the settings write it, and the reverse (false for an unknown name).
const char* botLevelName(BotLevel level);
bool parseBotLevel(const std::string& text, BotLevel& outLevel);

// Created on first use and never destroyed. Owns the one random generator every computer player
// draws from, so that a run with the same seed and the same inputs plays the same.
// Kept for the whole run: the level's map (made from ray tests the first time a cube is steered),
// the traps' watch and the generator. Per cube: what that cube's player has seen and is doing,
// dropped by forget() and when a new round starts.
// A computer player reads only what a person sees: where the cubes are and how they move, the
// level's floor, and the traps' state. It steers only through the steering value.
class ComputerPlayers {
public:
    static ComputerPlayers* getInstance();

    // settings
    void setLevel(BotLevel level);  // for every cube, from the next frame on
    void seed(std::uint32_t seed);
    BotLevel level = BotLevel::normal;
    std::uint32_t seedValue = 1;  // the seed the generator was last started from

    // play
    // This frame's steering for the cube (frame time in seconds), from what a person could see.
    // Called once per frame for each cube that the computer steers, before the physics step.
    Steering steer(Cube* cube, double frameTime);
    // Forgets what the computer was doing with the cube (a new round, or a person took it over).
    void forget(Cube* cube);

    // The strength one cube plays at, overriding `level` for it (the benchmarks pit strengths
    // against each other); forget() does not clear it.
    void setLevelOf(Cube* cube, BotLevel level);

private:
    ComputerPlayers();
    ~ComputerPlayers();

    struct Player;
    std::mt19937 random{1};
    std::unique_ptr<LevelMap> map;
    std::unique_ptr<TrapWatch> trapWatch;
    std::map<Cube*, std::unique_ptr<Player>> players;
    std::map<Cube*, BotLevel> levelOverrides;
    double lastRoundTime = 0.0;  // a round time below it means a new round began
    int mapLevelBuild = 0;       // GameState::levelBuild the map was learnt in
};
