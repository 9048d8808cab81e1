// The keyboard commands: pause, reset, debug, party mode and the rest, polled once per frame.
#pragma once

#include <map>

// Created at its first use (in the first frame) and never destroyed. A command fires in the
// frame its key goes down and not again until the key has been released.
// Kept for the whole run: the key codes and, per key, whether it was down in the previous frame.
// What a network client's P, R, Space, F7, Backspace, C or Start says.
constexpr const char* clientCommandLine = "Only the host pauses, resets or changes the match";

class InputHandler {
public:
    static InputHandler* getInstance();

    // True only in the first poll in which the key is down; remembers the key's state.
    bool isKeyPressedOnce(int key);
    // Polls the fifteen command keys in field order and carries out every command that fired,
    // in that order, then a controller's Start button. Runs before the pause test, so it works
    // while paused. While a menu is shown the keys are only polled (the menu has them), but for
    // the screenshot key.
    void handleKeys();
    // Pauses as P does (its line and sound); nothing when already paused. Also called when the
    // window loses the keyboard focus.
    void pauseGame();
    // Continues a paused game as Space does (its line and sound); nothing when not paused.
    void continueGame();
    // Whether the key gives one of the commands above (a seat's steering key must not).
    bool isCommandKey(int key) const;

    // command keys (GLFW key codes), in the order they are polled
    int resetKey = 82;        // R: new round at any time, party mode off
    int debugKey = 84;        // T: debug mode on/off
    int quitKey = 256;        // Escape: close the help overlay, else leave after this frame
    int pauseKey = 80;        // P: pause/continue
    int continueKey = 32;     // Space: continue when paused, next round once won
    int partyKey = 296;       // F7: party mode on/off
    int shootUpKey = 259;     // Backspace: every cube in the round jumps
    int helpKey = 290;        // F1: help overlay on/off, with the help sound; the round stands while it is open
    int f2Key = 291;          // no command
    int wireframeKey = 292;   // F3: wireframe view on/off
    int f4Key = 293;          // no command
    int f5Key = 294;          // no command
    int cullingKey = 297;     // F8: view-frustum culling on/off
    int f9Key = 298;          // no command
    int seatsKey = 67;        // C: idle people's seats to the computer and back
    int fullscreenKey = 300;  // F11: fullscreen/windowed
    int screenshotKey = 301;  // F12: save this frame as a PNG
    int muteKey = 77;         // M: all sound off/on

    // Off on a network client: only the host pauses, resets or changes the match (P, R, Space,
    // F7, Backspace, C and a controller's Start); here such a key prints clientCommandLine.
    bool matchCommands = true;

    std::map<int, bool> keyStates;  // key code -> down in the previous poll; every command key from the start

private:
    InputHandler();

    // The commands that both a key and a controller's Start button give.
    void togglePause();          // P
    void continueOrNextRound();  // Space: continue when paused, the next round once won
    // Whether a match command that fired may act here; on a network client it prints
    // clientCommandLine instead.
    bool mayChangeMatch() const;
};
