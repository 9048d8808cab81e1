// The head-up display: health or scores in the corners, pause or winner in the middle.
#include "Hud.h"

#include "Cube.h"
#include "GameState.h"
#include "Gamepads.h"
#include "Seats.h"

#include <sstream>

namespace {

// Item numbers: the four corners in the order of the player names, then the centre.
constexpr unsigned int centreItem = 4;

// Each seat keeps its own corner whichever seats are empty: Blue top left, Green top right, Red
// bottom left, Yellow bottom right (the order of the names). An empty seat's corner stays blank;
// a cube of no seat gets none (centreItem).
unsigned int cornerOf(const std::string& name)
{
    if (seatIndex(name) < 0)
        return centreItem;
    unsigned int corner = 0;
    for (const char* other : seatNames) {
        if (other < name)
            ++corner;
    }
    return corner;
}

// "Red" for a person's cube at the keys, "Red (pad)" while a game controller steers it, "Red (cpu)"
// for the computer's.
std::string playerLabel(const std::string& name)
{
    if (Seats::getInstance()->kindOf(name) == SeatKind::computer)
        return name + " (cpu)";
    return Gamepads::getInstance()->isSeatSteered(name) ? name + " (pad)" : name;
}

} // namespace

Hud* Hud::getInstance()
{
    static Hud* instance = new Hud();
    return instance;
}

Hud::Hud()
{
    // The window size is read once; the items keep their places if the window changes later.
    const GameState* state = GameState::getInstance();
    const int w = state->width;
    const int h = state->height;
    const int top = h - margin - textSize;
    texts[0] = new TextInfo(margin, top, textSize, "", "left");
    texts[1] = new TextInfo(w - margin, top, textSize, "", "right");
    texts[2] = new TextInfo(margin, margin, textSize, "", "left");
    texts[3] = new TextInfo(w - margin, margin, textSize, "", "right");
    texts[centreItem] = new TextInfo(w / 2, h / 2 - textSize / 2, textSize, "", "middle");
}

void Hud::init()
{
    textRenderer = new TextRenderer();
}

void Hud::draw()
{
    const GameState* state = GameState::getInstance();
    texts[centreItem]->text = state->paused ? "Game paused" : "";
    if (state->activePlayers.size() == 1)
        updateWinnerTexts();
    else
        updatePlayerTexts();
    for (unsigned int item = 0; item <= centreItem; ++item)
        textRenderer->drawText(*texts[item]);
}

void Hud::updatePlayerTexts()
{
    for (const auto& [name, cube] : GameState::getInstance()->allPlayers) {
        std::ostringstream out;
        out << playerLabel(name) << ": " << static_cast<int>(cube->health * 100.0f);
        const unsigned int corner = cornerOf(name);
        if (corner < centreItem)
            texts[corner]->text = out.str();
    }
}

void Hud::updateWinnerTexts()
{
    const GameState* state = GameState::getInstance();
    texts[centreItem]->text = state->activePlayers.begin()->first + " wins! [SPACE]";
    for (const auto& [name, cube] : state->allPlayers) {
        std::ostringstream out;
        out << playerLabel(name) << ": " << cube->score;
        const unsigned int corner = cornerOf(name);
        if (corner < centreItem)
            texts[corner]->text = out.str();
    }
}
