// The computer players.
#include "ComputerPlayers.h"

#include "Brain.h"
#include "Cube.h"
#include "GameLogic.h"
#include "GameState.h"
#include "LevelMap.h"
#include "TrapWatch.h"

// Each cube's Brain has its own clock, which starts at zero when the Player is made and moves on
// only in frames this cube is steered; it becomes Glance::time.
struct ComputerPlayers::Player {
    Player(BotSkill skill, std::mt19937& random) : brain(skill, random) {}
    Brain brain;
    double clock = 0.0;  // seconds this player has been steering
};

ComputerPlayers* ComputerPlayers::getInstance()
{
    // Made on first call and never deleted, so the destructor does not run at exit.
    static ComputerPlayers* instance = new ComputerPlayers();
    return instance;
}

ComputerPlayers::ComputerPlayers() : map(new LevelMap()), trapWatch(new TrapWatch())
{
}

ComputerPlayers::~ComputerPlayers() = default;

const char* botLevelName(BotLevel level)
{
    // Easy and hard have names of their own; normal, and any other value, falls out of the switch
    // to "normal".
    switch (level) {
    case BotLevel::easy:
        return "easy";
    case BotLevel::hard:
        return "hard";
    case BotLevel::normal:
        break;
    }
    return "normal";
}

bool parseBotLevel(const std::string& text, BotLevel& outLevel)
{
    // Matches the three names exactly, letter for letter; on no match outLevel is left as it was.
    for (BotLevel level : {BotLevel::easy, BotLevel::normal, BotLevel::hard}) {
        if (text == botLevelName(level)) {
            outLevel = level;
            return true;
        }
    }
    return false;
}

void ComputerPlayers::setLevel(BotLevel newLevel)
{
    level = newLevel;
    // Dropping every Player makes each cube build a new Brain from the new skill at its next
    // steer; per-cube overrides still take precedence.
    players.clear();
}

void ComputerPlayers::setLevelOf(Cube* cube, BotLevel cubeLevel)
{
    levelOverrides[cube] = cubeLevel;
    // Only this cube's Brain is rebuilt, at its next steer.
    players.erase(cube);
}

void ComputerPlayers::seed(std::uint32_t newSeed)
{
    seedValue = newSeed;
    random.seed(newSeed);
}

namespace {

CubeSighting sightingOf(Cube* cube)
{
    btRigidBody* body = cube->getRigidBody();
    const btVector3 position = body->getWorldTransform().getOrigin();
    const btVector3 velocity = body->getLinearVelocity();
    CubeSighting sighting;
    sighting.cube = cube;
    sighting.position = glm::vec3(position.x(), position.y(), position.z());
    sighting.velocity = glm::vec2(velocity.x(), velocity.z());
    return sighting;
}

} // namespace

Steering ComputerPlayers::steer(Cube* cube, double frameTime)
{
    GameState* state = GameState::getInstance();
    const double roundTime = GameLogic::getInstance()->getRoundTime();
    // The round clock going below the last call's value marks a new round.
    if (roundTime < lastRoundTime)
        players.clear();  // a new round: every plan and memory belongs to the old one
    lastRoundTime = roundTime;
    if (state->levelBuild != mapLevelBuild) {
        // Another arena: its floor and traps are learnt again, and every plan starts over.
        map = std::make_unique<LevelMap>();
        trapWatch = std::make_unique<TrapWatch>();
        players.clear();
        mapLevelBuild = state->levelBuild;
    }
    // A cube not in activePlayers gets no steering, and neither the map nor its player's clock is
    // touched.
    if (!state->activePlayers.count(cube->name))
        return Steering{};

    map->build(state->dynamicsWorld);
    trapWatch->watch(state->dynamicsWorld, roundTime);

    auto found = players.find(cube);
    if (found == players.end()) {
        const auto override = levelOverrides.find(cube);
        const BotLevel cubeLevel = override == levelOverrides.end() ? level : override->second;
        // The cast maps easy, normal and hard to 0, 1 and 2, the numbers skillOfLevel takes.
        found = players.emplace(cube, std::make_unique<Player>(skillOfLevel(static_cast<int>(cubeLevel)), random)).first;
    }
    Player& player = *found->second;
    player.clock += frameTime;

    Glance now;
    now.time = player.clock;
    now.self = sightingOf(cube);
    for (const auto& entry : state->activePlayers) {
        if (entry.second != cube)
            now.rivals.push_back(sightingOf(entry.second));
    }
    Surroundings world;
    world.map = map.get();
    world.traps = &trapWatch->traps;
    world.roundTime = roundTime;
    world.roundOver = state->roundOver;
    world.tumbling = state->partyMode;
    return player.brain.steer(now, world);
}

void ComputerPlayers::forget(Cube* cube)
{
    // An override set by setLevelOf stays in force.
    players.erase(cube);
}
