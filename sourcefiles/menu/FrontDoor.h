// The game's menus: the title, the pause menu, the settings, players and controls screens they
// open, the scoreboard after a match, and the results line between rounds.
#pragma once

#include "MenuScreen.h"

#include <array>
#include <string>

class TextRenderer;

// The screens the front door can show; none while the game is simply played.
enum class MenuPage { none, title, pause, settings, players, controls, scoreboard };

// Created on first use and never destroyed. Interactive when the game was started for play (or
// with --menu): the menus then take the keyboard, the controllers and the mouse while one is open,
// and P, Escape and Start open the pause menu. Otherwise (the automation options) nothing answers
// input and the game's keys work exactly as before; the scoreboard and the results line are still
// drawn, and Space starts the next match.
// Kept for the whole run: interactive, the open page and its selection, the previous frame's
// controller buttons and pointer.
class FrontDoor {
public:
    static FrontDoor* getInstance();

    // Opens the title (interactive runs): the computer players' demo goes on behind it.
    void openTitle();
    // Opens the pause menu over a paused game (interactive runs).
    void openPause();
    // The open page, or none; sets GameState::menuShown, which holds the game's commands and the
    // people's steering while a menu takes the input.
    void show(MenuPage page);

    // Per frame, after the controllers were polled and before the game's commands: opens the
    // scoreboard once a match is won (and closes it once a new match began), reads this frame's
    // menu input and carries out what was chosen.
    void update();
    // After the picture is composed, before the help: the results line once a round is won, then
    // the open page over the darkened picture. w x h: the framebuffer's size in pixels.
    void draw(TextRenderer& text, int width, int height);

    // The page as it stands now, rebuilt from the game's settings and scores (the selection kept).
    MenuScreen currentScreen();
    // Carries out a choice made on the open page.
    void act(const MenuChoice& choice);

    // "1. Blue   2. Red   3. Green   4. Yellow": the round's places, empty before a win.
    static std::string resultsLine();

    bool interactive = false;
    MenuPage page = MenuPage::none;
    MenuPage settingsReturn = MenuPage::pause;  // where the settings page goes back to
    int selected = 0;                   // the open page's selected item
    std::string message;                // shown under the items until the page changes
    int remapSeat = -1;                 // controls: the seat whose key waits for a press; -1 none
    int remapKey = 0;                   // 0..3: forward, back, left, right
    std::array<unsigned char, 15> lastButtons[16] = {};  // per controller slot, the last frame's buttons
    std::array<float, 2> lastStick[16] = {};            // per slot, the left stick (x, y) last frame
    double lastPointerX = -1.0;          // window pixels of the last frame, +y up
    double lastPointerY = -1.0;
    bool lastMouseDown = false;

private:
    FrontDoor() = default;
    MenuInput readInput(int width, int height);
    void changeSeat(int seat, int direction);  // the players page: the seat's kind stepped, kept in the settings
    void takeSeats();                          // Play: the settings' seats taken, cubes built or removed
    void takeRemappedKey();                    // the controls page: the key pressed now for remapSeat
};
