// The keyboard commands and their console lines and sounds.
#include "InputHandler.h"

#include "Cube.h"
#include "GameLogic.h"
#include "Gamepads.h"
#include "GameState.h"
#include "GlobalSoundManager.h"
#include "Platform.h"
#include "Seats.h"

#include <iostream>
#include <map>
#include <string>

// Creates the one handler on the first call and never frees it, so keyStates carries over from
// frame to frame.
InputHandler* InputHandler::getInstance()
{
    static InputHandler* instance = new InputHandler();
    return instance;
}

InputHandler::InputHandler()
{
    // Marks every polled key as up, including F2, F4, F5 and F9, which have no command; a key
    // already held when the handler is made therefore fires on its first poll.
    for (int key : {resetKey, debugKey, quitKey, pauseKey, continueKey, partyKey, shootUpKey, helpKey, f2Key,
                    wireframeKey, f4Key, f5Key, cullingKey, f9Key, seatsKey, fullscreenKey, screenshotKey, muteKey})
        keyStates[key] = false;
}

// Fires on the change from up to down. For example, a key held through three polls and then
// released gives true, false, false, and the release resets its entry so the next press fires
// again.
bool InputHandler::isKeyPressedOnce(int key)
{
    if (readKey(key) == GLFW_PRESS) {
        if (keyStates[key])
            return false;
        keyStates[key] = true;
        return true;
    }
    keyStates[key] = false;
    return false;
}

bool InputHandler::isCommandKey(int key) const
{
    // The keys that only get polled (F2, F4, F5, F9) are left out here, so a seat may use them for
    // steering.
    for (int command : {resetKey, debugKey, quitKey, pauseKey, continueKey, partyKey, shootUpKey, helpKey, wireframeKey,
                        cullingKey, seatsKey, fullscreenKey, screenshotKey, muteKey}) {
        if (key == command)
            return true;
    }
    return false;
}

void InputHandler::handleKeys()
{
    GameState* state = GameState::getInstance();
    if (state->menuShown) {
        // A key that went down in the menu must not fire its command when the menu closes. The
        // screenshot key alone still works: a menu is worth a picture too.
        for (auto& entry : keyStates) {
            // Every key's state is copied without firing anything, so a key pressed in the menu
            // still counts as held when the menu closes. The screenshot key alone fires, on its
            // own up-to-down change.
            const bool down = readKey(entry.first) == GLFW_PRESS;
            if (entry.first == screenshotKey && down && !entry.second)
                state->screenshotRequested = true;
            entry.second = down;
        }
        return;
    }
    GameLogic* logic = GameLogic::getInstance();
    GlobalSoundManager* sound = GlobalSoundManager::getInstance();

    // isKeyPressedOnce runs first, so the key's state is updated even on a client; mayChangeMatch
    // is only asked, and only prints, when the key has just fired.
    if (isKeyPressedOnce(resetKey) && mayChangeMatch()) {
        // Party mode goes first, so the reset sound is the normal one.
        state->partyMode = false;
        logic->resetGame();
        sound->playSound("ResetGame");
        std::cout << "Game reset" << std::endl;
    }
    if (isKeyPressedOnce(debugKey)) {
        logic->toggleDebug();
        sound->playSound(state->debugMode ? "StartDebug" : "EndDebug");
        std::cout << "Debug: " << state->debugMode << std::endl;
    }
    if (isKeyPressedOnce(quitKey)) {
        // Escape first closes the help; only with the help closed does it quit.
        if (state->helpShown)
            state->helpShown = false;
        else
            state->running = false;
    }
    if (isKeyPressedOnce(pauseKey) && mayChangeMatch())
        togglePause();
    if (isKeyPressedOnce(continueKey) && mayChangeMatch())
        continueOrNextRound();
    if (isKeyPressedOnce(partyKey) && mayChangeMatch()) {
        logic->togglePartyMode();
        std::cout << (state->partyMode ? "PARTYMODE ACTIVATED!" : "You little partypooper.") << std::endl;
        sound->playSound(state->partyMode ? "StartPartyMode" : "EndPartyMode");
    }
    if (isKeyPressedOnce(shootUpKey) && mayChangeMatch()) {
        sound->playSound("ShootUp");
        // The loop walks a copy of the map, so any change jump() makes to activePlayers does not
        // disturb it.
        const std::map<std::string, Cube*> flying = state->activePlayers;
        for (const auto& player : flying)
            player.second->jump();
        std::cout << "Fly my little birds!" << std::endl;
    }
    if (isKeyPressedOnce(helpKey)) {
        state->helpShown = !state->helpShown;
        sound->playSound("Help");
    }
    // Polled only to keep their entries current; no command follows.
    isKeyPressedOnce(f2Key);
    if (isKeyPressedOnce(wireframeKey)) {
        const bool wireframe = logic->toggleWireframe();
        std::cout << "Wireframe: " << wireframe << std::endl;
    }
    isKeyPressedOnce(f4Key);
    isKeyPressedOnce(f5Key);
    if (isKeyPressedOnce(cullingKey)) {
        state->frustumCulling = !state->frustumCulling;
        std::cout << "FrustumCulling : " << state->frustumCulling << std::endl;
    }
    isKeyPressedOnce(f9Key);
    if (isKeyPressedOnce(seatsKey) && mayChangeMatch())
        Seats::getInstance()->toggleIdleSeats();
    if (isKeyPressedOnce(fullscreenKey))
        toggleFullscreen();
    if (isKeyPressedOnce(screenshotKey))
        state->screenshotRequested = true;
    if (isKeyPressedOnce(muteKey)) {
        sound->toggleMute();
        std::cout << (sound->muted ? "Sound off" : "Sound on") << std::endl;
    }

    // Start is P and Space in one button: the next round once won, else pause or continue.
    if (Gamepads::getInstance()->startPressed && mayChangeMatch()) {
        // checkRoundOver can end the round at this moment when one cube is left, reward it, and
        // then start the next round. continueOrNextRound asks again and gets true at once, because
        // roundOver is already set.
        if (!state->paused && logic->checkRoundOver())
            continueOrNextRound();
        else
            togglePause();
    }
}

bool InputHandler::mayChangeMatch() const
{
    // Prints the line once for each refused command key that fires.
    if (!matchCommands)
        std::cout << clientCommandLine << std::endl;
    return matchCommands;
}

void InputHandler::togglePause()
{
    GameState* state = GameState::getInstance();
    GlobalSoundManager* sound = GlobalSoundManager::getInstance();
    state->paused = !state->paused;
    if (state->paused) {
        std::cout << "Game is paused" << std::endl;
        sound->playSound("PauseGame");
    } else {
        std::cout << "Game continues" << std::endl;
        sound->playSound("ContinueGame");
    }
}

void InputHandler::continueOrNextRound()
{
    GameState* state = GameState::getInstance();
    GameLogic* logic = GameLogic::getInstance();
    // While paused Space only resumes, even when the round is already won.
    if (state->paused) {
        // Only resumes here; a round won during the pause needs a second press to move on.
        continueGame();
    } else if (logic->checkRoundOver()) {
        logic->startNextRound();
    }
}

void InputHandler::continueGame()
{
    GameState* state = GameState::getInstance();
    // Returns early when not paused, so losing focus twice or pressing Space again plays no second
    // sound.
    if (!state->paused)
        return;
    state->paused = false;
    std::cout << "Game continues" << std::endl;
    GlobalSoundManager::getInstance()->playSound("ContinueGame");
}

void InputHandler::pauseGame()
{
    GameState* state = GameState::getInstance();
    // Returns early when already paused, so a lost focus during a pause plays no sound.
    if (state->paused)
        return;
    state->paused = true;
    std::cout << "Game is paused" << std::endl;
    GlobalSoundManager::getInstance()->playSound("PauseGame");
}
