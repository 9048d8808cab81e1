// Which arena is played, and the draw of a new one for every round.
#include "ArenaPlay.h"

#include "MeshStorage.h"
#include "Scene.h"

#include <cstdlib>
#include <iostream>

namespace {

// Any arena of the list but the one played (when there is another).
std::string drawArena(const std::string& played)
{
    const std::vector<std::string>& names = arenaNames();
    if (names.size() < 2)
        return names.front();
    std::vector<std::string> others;
    for (const std::string& name : names) {
        if (name != played)
            others.push_back(name);
    }
    return others[static_cast<std::size_t>(std::rand()) % others.size()];
}

} // namespace

ArenaPlay* ArenaPlay::getInstance()
{
    static ArenaPlay* instance = new ArenaPlay();
    return instance;
}

void ArenaPlay::choose(const std::string& newChoice)
{
    choice = newChoice;
    random = newChoice == randomArenaWord;
    play(random ? drawArena("") : newChoice);
}

bool ArenaPlay::nextRound()
{
    if (!random)
        return false;
    const std::string next = drawArena(arena.name);
    if (next == arena.name)
        return false;
    play(next);
    Scene::getInstance()->rebuildLevel();
    return true;
}

void ArenaPlay::change(const std::string& newChoice)
{
    if (newChoice == choice || (newChoice != randomArenaWord && !arenaExists(newChoice)))
        return;
    choose(newChoice);
    Scene::getInstance()->rebuildLevel();
}

void ArenaPlay::play(const std::string& name)
{
    arena = loadArena(name);
    MeshStorage::useLevelFolder(arena.folder, arena.pieceMeshes());
    // Today's level played as ever says nothing new.
    if (random || name != defaultArenaName)
        std::cout << "Playing the arena " << arena.name << std::endl;
}
