// Which arena is played: the one chosen at start-up, or with "random" a new one every round.
#pragma once

#include "Arena.h"

#include <string>

// Created on first use and never destroyed. Kept for the whole run: whether every round draws a
// new arena. Changed by each new round when it does: the arena played.
class ArenaPlay {
public:
    static ArenaPlay* getInstance();

    // Before the scene is built: an arena's name or "random" (which draws the first arena). The mesh
    // storage answers for the arena from then on. The name must be one of arenaNames().
    void choose(const std::string& choice);
    // At a new round, with "random" chosen: another arena than the one played, drawn with the C
    // library's generator (so a replay draws the same), whose static pieces and traps the scene
    // builds in place of the old ones. Returns whether the arena changed.
    bool nextRound();
    // The menus chose an arena (or "random") for the next match: when it is not the choice played,
    // it is chosen and the scene's level built anew in it.
    void change(const std::string& newChoice);

    Arena arena;            // the arena played now
    bool random = false;    // a new arena every round
    std::string choice = defaultArenaName;  // as chosen: the arena's name or "random"

private:
    ArenaPlay() = default;
    void play(const std::string& name);
};
