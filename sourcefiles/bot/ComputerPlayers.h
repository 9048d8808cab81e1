// The computer players: each frame, the steering a computer seat's cube gets, chosen as a person
// at its keys would choose it.
#pragma once

#include "Steering.h"

#include <cstdint>
#include <random>
#include <string>

class Cube;

// How well the computer plays; parsed from "easy", "normal", "hard".
enum class BotLevel { easy, normal, hard };

// The name of a level as the settings write it, and the reverse (false for an unknown name).
const char* botLevelName(BotLevel level);
bool parseBotLevel(const std::string& text, BotLevel& outLevel);

// Created on first use and never destroyed. Owns the one random generator every computer player
// draws from, so that a run with the same seed and the same inputs plays the same.
// Kept for the whole run: the level and the generator. Per cube: what that cube's player is doing.
class ComputerPlayers {
public:
    static ComputerPlayers* getInstance();

    // settings
    void setLevel(BotLevel level);
    void seed(std::uint32_t seed);
    BotLevel level = BotLevel::normal;
    std::uint32_t seedValue = 1;  // the seed the generator was last started from

    // play
    // This frame's steering for the cube (frame time in seconds), from what a person could see.
    // Called once per frame for each cube that the computer steers, before the physics step.
    Steering steer(Cube* cube, double frameTime);
    // Forgets what the computer was doing with the cube (a new round, or a person took it over).
    void forget(Cube* cube);

private:
    ComputerPlayers() = default;
    std::mt19937 random{1};
};
