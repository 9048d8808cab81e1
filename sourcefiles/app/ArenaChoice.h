// The arena a run plays: from the command line, else from the settings.
#pragma once

#include "Options.h"

#include <string>

// What --arena list prints: every arena's name, one a line, nothing else.
std::string arenaListText();

// Whether --arena (when given) names an arena of the data folder, "random" or "list". Otherwise
// false, with outError naming it and the arenas there are.
bool checkArenaOption(const Options& options, std::string& outError);

// Plays the arena of --arena, else of the setting arena=. A setting that names no arena gets one
// line naming it and the default arena, which is then played. Before the scene is built.
void chooseArena(const Options& options);
