// The head-up display: a player line in each corner and one line in the middle.
#pragma once

#include "TextRenderer.h"

#include <map>
#include <string>
#include <vector>

// A player's text is written in the colour of the player's cube, lightened enough to read; white
// for a name that is no player's.
glm::vec4 playerColour(const std::string& name);

// Created by the scene's set-up, drawn at the end of every scene pass (so the text glows too).
// The items stand in the corners and the middle of the window's current size.
// Play: corners show health, centre "Game paused" while paused. Won (one cube left): centre
// names the winner, corners show scores. Each seat has its own corner; a computer's line reads
// "Red (cpu): 100", one a game controller steers "Red (pad): 100".
class Hud {
public:
    static Hud* getInstance();

    void init();   // creates the text renderer; needs the GL context
    void draw();   // brings the texts up to date and draws all five over a drop shadow, corners in the players' colours
    // The help overlay: every player's keys and the command keys over the darkened picture. Drawn
    // onto the window after the composition, so it does not glow.
    void drawHelp();
    // Puts the five items at their places in a window of the new size, in the text size for it,
    // and tells the text renderer; called whenever the framebuffer changes size.
    void resize(int width, int height);

    // text size
    // The glyph size for a framebuffer of width x height pixels: textSize at 1280 x 720, scaled
    // with the smaller of the two ratios to it (so the four corner lines never meet at any shape
    // of window), never below minimumTextSize.
    int textSizeFor(int width, int height) const;
    // The help overlay's lines in a framebuffer of width x height pixels: as large as the block
    // fits with half a line of room above and below, up to textSizeFor; below minimumTextSize only
    // when the window is too small to hold the block at that size.
    std::vector<TextInfo> helpLayout(int width, int height) const;

    int margin = 10;          // pixels between a corner text and the window edges
    int textSize = 25;        // glyph size in pixels at 1280 x 720
    int minimumTextSize = 8;  // the smallest glyphs that stay legible, pixels
    TextRenderer* textRenderer = nullptr;           // owned; created by init
    // Set by the frame around the glow's quarter-size pass: there the letters are plain white,
    // since coloured letters shrunk to a quarter are too dim to glow and a blurred shadow would
    // darken the light around them.
    bool glowPass = false;
    // Lines the help overlay adds at its end for this run (a network client says what its
    // command keys do there); empty: none.
    std::vector<std::string> helpNote;
    int screenWidth = 0;    // pixels, from the last resize; 0: GameState's size
    int screenHeight = 0;
    std::map<unsigned int, TextInfo*> texts;        // owned; items 0..4

    void updatePlayerTexts();
    void updateWinnerTexts();

private:
    Hud();
    void placeItems(int width, int height);
    void drawItem(const TextInfo& item, const glm::vec4& colour);
};
