// The arena a run plays: from the command line, else from the settings.
#include "ArenaChoice.h"

#include "Arena.h"
#include "ArenaPlay.h"
#include "Config.h"
#include "GameState.h"

#include <iostream>

std::string arenaListText()
{
    std::string text;
    for (const std::string& name : arenaNames())
        text += name + "\n";
    return text;
}

bool checkArenaOption(const Options& options, std::string& outError)
{
    if (!options.arena || *options.arena == randomArenaWord || *options.arena == listArenaWord ||
        arenaExists(*options.arena))
        return true;
    std::string names;
    for (const std::string& name : arenaNames())
        names += (names.empty() ? "" : ", ") + name;
    outError = "--arena: no arena '" + *options.arena + "' (there are " + names + ", and random)";
    return false;
}

void chooseArena(const Options& options)
{
    GameState* state = GameState::getInstance();
    if (options.arena) {
        // The menus start from the arena the command line chose.
        state->arena = *options.arena;
    } else if (state->arena != randomArenaWord && !arenaExists(state->arena)) {
        std::cout << "config: " << configFilePath() << ": arena=" << state->arena << ": no such arena; playing "
                  << defaultArenaName << std::endl;
        state->arena = defaultArenaName;
    } else if (state->arena == randomArenaWord && (options.host || options.join)) {
        // Every machine of a network match must build the same level, and keep it.
        std::cout << "config: " << configFilePath() << ": arena=random: a network match plays one arena; playing "
                  << defaultArenaName << std::endl;
        state->arena = defaultArenaName;
    }
    ArenaPlay::getInstance()->choose(state->arena);
}
