// The head-up display: health or scores in the corners, pause or winner in the middle.
#include "Hud.h"

#include "Cube.h"
#include "GameState.h"
#include "Gamepads.h"
#include "Seats.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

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
    const int seat = seatIndex(name);
    if (seat >= 0 && Seats::getInstance()->remote[static_cast<std::size_t>(seat)])
        return name + " (net)";
    if (Seats::getInstance()->kindOf(name) == SeatKind::computer)
        return name + " (cpu)";
    return Gamepads::getInstance()->isSeatSteered(name) ? name + " (pad)" : name;
}

// The window shape the display's sizes are made for: textSize there, scaled elsewhere.
constexpr int referenceWidth = 1280;
constexpr int referenceHeight = 720;

const glm::vec4 white(1.0f);

} // namespace

glm::vec4 playerColour(const std::string& name)
{
    if (name == "Blue")
        return glm::vec4(0.45f, 0.65f, 1.0f, 1.0f);
    if (name == "Red")
        return glm::vec4(1.0f, 0.4f, 0.35f, 1.0f);
    if (name == "Green")
        return glm::vec4(0.4f, 0.95f, 0.4f, 1.0f);
    if (name == "Yellow")
        return glm::vec4(1.0f, 0.9f, 0.3f, 1.0f);
    return white;
}

namespace {

// The help overlay's text, a block of left-aligned lines in the monospaced font.
const std::vector<std::string> helpText = {
    "QUORVEL  -  HELP",
    "",
    "The last cube still in wins the round",
    "Points: out first 0, then 1, 2; win 3",
    "",
    "          forward back left right",
    "Blue      W       S    A    D",
    "Red       I       K    J    L",
    "Green     arrow keys",
    "Yellow    keypad 8, 2, 4, 6",
    "Pad       left stick or d-pad steers,",
    "          Start pauses / next round",
    "",
    "Space     continue / next round",
    "P         pause (so does leaving",
    "          the window)",
    "R         new round",
    "Backspace every cube jumps",
    "F7        party mode",
    "F11       fullscreen",
    "F12       screenshot",
    "M         sound on / off",
    "T         debug mode, free camera",
    "F3 / F8   wireframe / culling",
    "C         idle seats to the computer",
    "F1        this help on / off",
    "Escape    close this help, or quit",
};

} // namespace

Hud* Hud::getInstance()
{
    static Hud* instance = new Hud();
    return instance;
}

Hud::Hud()
{
    for (unsigned int item = 0; item <= centreItem; ++item)
        texts[item] = new TextInfo(0, 0, textSize, "", "left");
    const GameState* state = GameState::getInstance();
    placeItems(state->width, state->height);
}

int Hud::textSizeFor(int width, int height) const
{
    // Integer arithmetic: 1280 x 720 gives textSize exactly.
    const long long byWidth = static_cast<long long>(textSize) * width / referenceWidth;
    const long long byHeight = static_cast<long long>(textSize) * height / referenceHeight;
    return static_cast<int>(std::max<long long>(minimumTextSize, std::min(byWidth, byHeight)));
}

void Hud::placeItems(int w, int h)
{
    const int size = textSizeFor(w, h);
    const int top = h - margin - size;
    const struct {
        int x, y;
        const char* alignment;
    } places[] = {
        {margin, top, "left"},
        {w - margin, top, "right"},
        {margin, margin, "left"},
        {w - margin, margin, "right"},
        {w / 2, h / 2 - size / 2, "middle"},
    };
    for (unsigned int item = 0; item <= centreItem; ++item) {
        texts[item]->size = size;
        texts[item]->x = places[item].x;
        texts[item]->y = places[item].y;
        texts[item]->alignment = places[item].alignment;
    }
}

void Hud::init()
{
    textRenderer = new TextRenderer();
}

void Hud::resize(int width, int height)
{
    placeItems(width, height);
    screenWidth = width;
    screenHeight = height;
    if (textRenderer)
        textRenderer->setScreenSize(width, height);
}

void Hud::draw()
{
    const GameState* state = GameState::getInstance();
    texts[centreItem]->text = state->paused ? "Game paused" : "";
    if (state->activePlayers.size() == 1)
        updateWinnerTexts();
    else
        updatePlayerTexts();
    // Each corner in the colour of its seat's player, the centre in white; all over a dark drop
    // shadow.
    glm::vec4 colours[centreItem + 1] = {white, white, white, white, white};
    for (const char* name : seatNames) {
        const unsigned int corner = cornerOf(name);
        if (corner < centreItem)
            colours[corner] = playerColour(name);
    }
    for (unsigned int item = 0; item <= centreItem; ++item)
        drawItem(*texts[item], colours[item]);
}

void Hud::drawItem(const TextInfo& item, const glm::vec4& colour)
{
    if (glowPass)
        textRenderer->drawText(item);
    else
        textRenderer->drawShadowedText(item, colour);
}

std::vector<TextInfo> Hud::helpLayout(int w, int h) const
{
    std::vector<std::string> text = helpText;
    text.insert(text.end(), helpNote.begin(), helpNote.end());
    std::size_t longest = 0;
    for (const std::string& line : text)
        longest = std::max(longest, line.size());
    const int lines = static_cast<int>(text.size());
    // As large as fits, up to the display's own size, with half a line of room above and below
    // and a character's room left and right.
    const int fitting = std::min(w / static_cast<int>(longest + 2), h / (lines + 1));
    const int size = std::max(std::min(textSizeFor(w, h), fitting), std::min(minimumTextSize, fitting));
    const int left = (w - static_cast<int>(longest) * size) / 2;
    int y = (h + lines * size) / 2 - size;
    std::vector<TextInfo> layout;
    for (const std::string& line : text) {
        layout.emplace_back(left, y, std::max(1, size), line, "left");
        y -= size;
    }
    return layout;
}

void Hud::drawHelp()
{
    const GameState* state = GameState::getInstance();
    const int w = screenWidth > 0 ? screenWidth : state->width;
    const int h = screenHeight > 0 ? screenHeight : state->height;
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    textRenderer->fillRectangle(0, 0, w, h, glm::vec4(0.0f, 0.0f, 0.0f, 0.7f));
    for (const TextInfo& line : helpLayout(w, h))
        textRenderer->drawShadowedText(line, white);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
}

void Hud::updatePlayerTexts()
{
    for (const auto& [name, cube] : GameState::getInstance()->allPlayers) {
        std::ostringstream out;
        // Rounded up: a cube still in the round never reads 0, and only a cube that is out does.
        out << playerLabel(name) << ": " << static_cast<int>(std::ceil(cube->health * 100.0f));
        const unsigned int corner = cornerOf(name);
        if (corner < centreItem)
            texts[corner]->text = out.str();
    }
}

void Hud::updateWinnerTexts()
{
    const GameState* state = GameState::getInstance();
    // A round that decided the match leaves the middle to the scoreboard, which names the winner.
    texts[centreItem]->text =
        state->matchOver ? std::string() : state->activePlayers.begin()->first + " wins! [SPACE]";
    for (const auto& [name, cube] : state->allPlayers) {
        std::ostringstream out;
        out << playerLabel(name) << ": " << cube->score;
        const unsigned int corner = cornerOf(name);
        if (corner < centreItem)
            texts[corner]->text = out.str();
    }
}
