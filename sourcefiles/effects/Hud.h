// The head-up display: a player line in each corner and one line in the middle.
#pragma once

#include "TextRenderer.h"

#include <map>

// Created by the scene's set-up, drawn at the end of every scene pass (so the text glows too).
// Play: corners show health, centre "Game paused" while paused. Won (one cube left): centre
// names the winner, corners show scores. Each seat has its own corner; a computer's line reads
// "Red (cpu): 100", one a game controller steers "Red (pad): 100".
class Hud {
public:
    static Hud* getInstance();

    void init();   // creates the text renderer; needs the GL context
    void draw();   // brings the texts up to date and draws all five

    int margin = 10;      // pixels between a corner text and the window edges
    int textSize = 25;    // glyph size in pixels
    TextRenderer* textRenderer = nullptr;           // owned; created by init
    std::map<unsigned int, TextInfo*> texts;        // owned; items 0..4

    void updatePlayerTexts();
    void updateWinnerTexts();

private:
    Hud();
};
