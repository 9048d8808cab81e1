// The computer players.
#include "ComputerPlayers.h"

ComputerPlayers* ComputerPlayers::getInstance()
{
    static ComputerPlayers* instance = new ComputerPlayers();
    return instance;
}

const char* botLevelName(BotLevel level)
{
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
}

void ComputerPlayers::seed(std::uint32_t newSeed)
{
    seedValue = newSeed;
    random.seed(newSeed);
}

Steering ComputerPlayers::steer(Cube* /*cube*/, double /*frameTime*/)
{
    // Stands still until the computer player is written.
    return Steering{};
}

void ComputerPlayers::forget(Cube* /*cube*/)
{
}
