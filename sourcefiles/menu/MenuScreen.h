// One menu screen as a plain value (its title, lines, items and the selected one), with the one
// function that draws it and the one that moves through it.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

class TextRenderer;

// One line that can be chosen: a label and, for a setting, its value ("Strength    normal").
struct MenuItem {
    int id = 0;             // what the screen's owner acts on; the screen itself never reads it
    std::string label;
    std::string value;      // shown after the label; empty for a plain choice
    bool adjustable = false;// left and right change the value (a setting)
};

// A screen: the title, lines of text above the items (a table, a results line), the items and
// which is selected, and a message line under them (a refused key, a hint).
struct MenuScreen {
    std::string title;
    std::vector<std::string> lines;
    std::vector<glm::vec4> lineColours;  // per line; white where missing
    std::vector<MenuItem> items;
    int selected = 0;                    // index into items; kept inside by the input function
    std::string message;
};

// This frame's menu input, from whichever device gave it: the keyboard's arrows, Enter and
// Escape, a controller's D-pad or stick, A and B, or the mouse (pointer in window pixels, +y up).
struct MenuInput {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool choose = false;
    bool back = false;
    bool pointerMoved = false;  // the pointer moved this frame: it selects the item under it
    bool click = false;         // the left button went down this frame: chooses the item under it
    double pointerX = 0.0;
    double pointerY = 0.0;
};

// What the input asked of the screen's owner.
struct MenuChoice {
    int item = -1;      // the id of the item chosen or changed; -1: none
    int change = 0;     // -1 or +1: the item's value stepped left or right; 0: the item chosen
    bool back = false;  // leave the screen
};

// Where the screen's lines go in a picture of w x h pixels: the text size follows the picture's
// size, so the menu fits and reads alike from 640 x 360 to 3840 x 2160.
struct MenuLayout {
    int size = 0;                 // glyph size in pixels
    int titleY = 0;               // bottom of the title's glyphs
    std::vector<int> lineY;       // per line
    std::vector<int> itemY;       // per item
    int messageY = 0;
    int itemLeft = 0;             // the items' common left edge (pixels) and width
    int itemWidth = 0;
};

// The glyph size for menus in a picture of w x h pixels: 30 at 1280 x 720, smaller or larger with
// the picture, never under 8.
int menuTextSize(int width, int height);

MenuLayout layoutMenu(const MenuScreen& screen, int width, int height);

// The item (index) under a point of the picture (pixels, +y up); -1 when none.
int menuItemAt(const MenuScreen& screen, int width, int height, double x, double y);

// Darkens the picture and draws the screen over it; the selected item stands out with a marker
// and its own colour. Draws onto whatever is bound, with the depth test off.
void drawMenu(const MenuScreen& screen, TextRenderer& text, int width, int height);

// Moves the selection (up and down wrap round; the pointer selects what it is over) and says
// what was chosen, stepped or left. The picture's size places the items for the pointer.
MenuChoice handleMenuInput(MenuScreen& screen, const MenuInput& input, int width, int height);
