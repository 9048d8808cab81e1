// The game's menus and what choosing their items does.
#include "FrontDoor.h"

#include "Arena.h"
#include "ArenaPlay.h"
#include "ComputerPlayers.h"
#include "Controller.h"
#include "Cube.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Gamepads.h"
#include "GlobalSoundManager.h"
#include "Hud.h"
#include "InputHandler.h"
#include "Platform.h"
#include "Scene.h"
#include "Seats.h"
#include "SettingsFile.h"
#include "TextRenderer.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// Item ids; an id names one thing to do on whichever page shows it.
enum ItemId {
    // Ids start at 1 and grow by one up to arenaItem; act takes a negative item as no choice at
    // all.
    playItem = 1,
    playersItem,
    strengthItem,
    matchItem,
    volumeItem,
    windowItem,
    controlsItem,
    quitItem,
    continueItem,
    newRoundItem,
    settingsItem,
    titleItem,
    backItem,
    rematchItem,
    arenaItem,
    // Seat ids run from 100 upward, so seatCount must stay below 100 to keep them clear of the key
    // ids, which act tests first.
    firstSeatItem = 100,   // + seat
    // Example: seat 3's "back" key is 200 + 3 * 4 + 1 = 213, and act turns 213 back into seat 13 /
    // 4 = 3 and key 13 % 4 = 1.
    firstKeyItem = 200,    // + seat * 4 + key (forward, back, left, right)
};

// The match lengths the menus step through; 0 is endless.
const int matchLengths[] = {0, 3, 5, 10, 15, 20, 30, 50};
// The volume moves in steps of 10 and is stored as a multiple of 10 (see the volume case in act).
constexpr int volumeStep = 10;
// A stick counts as pushed once its value passes 0.5 in the push's direction; readInput counts
// only the frame it crosses.
constexpr float stickThreshold = 0.5f;

// Zero or any negative value reads as "endless", so a negative setting shows the same as 0.
std::string matchText(int points)
{
    return points <= 0 ? "endless" : std::to_string(points) + " points";
}

// The next match length from the list in the direction (wrapping), from wherever the setting is.
int stepMatchLength(int points, int direction)
{
    // Examples: 7 (not in the list) steps up to 10 and down to 5; 10 steps to 15 and 5; 50 up
    // wraps to 0 (endless); 0 down wraps to 50; 60 up gives 0, down gives 50.
    const int count = static_cast<int>(std::size(matchLengths));
    int index = 0;
    // The loop stops at the first length not below points, or at count when points is above every
    // length.
    while (index < count && matchLengths[index] < points)
        ++index;
    // Going up only skips the found entry when it equals points; a value between two lengths goes
    // to the next one.
    if (direction > 0)
        index = (index < count && matchLengths[index] == points) ? index + 1 : index;
    else
        index = index - 1;
    // Adding count before the second modulo turns an index of -1 into count - 1 and wraps count
    // back to 0.
    return matchLengths[(index % count + count) % count];
}

// The arena after the one the setting names, in the direction (wrapping): the arenas in the
// order of their names, then "random".
std::string stepArena(const std::string& arena, int direction)
{
    // "random" is always the last choice, after the arena names.
    std::vector<std::string> choices = arenaNames();
    choices.push_back(randomArenaWord);
    const int count = static_cast<int>(choices.size());
    const auto found = std::find(choices.begin(), choices.end(), arena);
    // An arena name not among the choices counts as the first choice, so stepping from it gives
    // the second choice or the last.
    const int index = found == choices.end() ? 0 : static_cast<int>(found - choices.begin());
    return choices[static_cast<std::size_t>(((index + direction) % count + count) % count)];
}

// The seats the settings name now, or every seat a person when they name none that works.
SeatKinds settingSeats()
{
    SeatKinds kinds;
    std::string problem;
    // A seats setting that fails to parse is replaced here only, not in the settings.
    if (!parseSeats(GameState::getInstance()->seats, kinds, problem))
        parseSeats(defaultSeatsSpec, kinds, problem);
    return kinds;
}

// "1 person, 3 computer": who the players page has seated.
std::string seatsSummary(const SeatKinds& kinds)
{
    const auto people = std::count(kinds.begin(), kinds.end(), SeatKind::person);
    const auto computers = std::count(kinds.begin(), kinds.end(), SeatKind::computer);
    std::string summary;
    // A kind with no seats is left out: two people and no computers give "2 people", and no taken
    // seat gives an empty text.
    if (people > 0)
        summary = std::to_string(people) + (people == 1 ? " person" : " people");
    if (computers > 0)
        summary += (summary.empty() ? "" : ", ") + std::to_string(computers) + " computer";
    return summary;
}

// Items are fixed by default; adjustable ones take left/right steps, which act receives as
// choice.change.
MenuItem item(int id, const std::string& label, const std::string& value = "", bool adjustable = false)
{
    MenuItem result;
    result.id = id;
    result.label = label;
    result.value = value;
    result.adjustable = adjustable;
    return result;
}

// Whether the window is fullscreen now (F11 switches it too); the setting before there is a window.
bool isFullscreen()
{
    // GLFW gives a monitor only for a fullscreen window, so a null monitor means a window.
    return window ? glfwGetWindowMonitor(window) != nullptr : GameState::getInstance()->fullscreen;
}

// The settings every page that changes them shows alike.
void addSettingItems(std::vector<MenuItem>& items)
{
    const GameState* state = GameState::getInstance();
    items.push_back(item(strengthItem, "Strength", state->botLevel, true));
    items.push_back(item(matchItem, "Match length", matchText(state->matchPoints), true));
    items.push_back(item(arenaItem, "Arena", state->arena, true));
    // Only the shown value is clamped to 0–100; the setting itself is left as it is.
    items.push_back(item(volumeItem, "Sound volume", std::to_string(std::clamp(state->volume, 0, 100)) + " %", true));
    items.push_back(item(windowItem, "Window", isFullscreen() ? "fullscreen" : "window", true));
    items.push_back(item(controlsItem, "Controls"));
}

// The cubes ranked for the scoreboard: most points first, then most round wins.
std::vector<const Cube*> ranking()
{
    // The scoreboard ranks every cube in allPlayers, whether its seat is a person or a computer.
    std::vector<const Cube*> cubes;
    for (const auto& player : GameState::getInstance()->allPlayers)
        cubes.push_back(player.second);
    GameLogic* logic = GameLogic::getInstance();
    // stable_sort keeps the order allPlayers yields for cubes tied on both points and round wins.
    std::stable_sort(cubes.begin(), cubes.end(), [logic](const Cube* a, const Cube* b) {
        if (a->score != b->score)
            return a->score > b->score;
        return logic->roundWins[a->name] > logic->roundWins[b->name];
    });
    return cubes;
}

// The seat's four keys as the players page shows them: "W S A D".
std::string keysShown(int seat)
{
    std::string text;
    // Each seat has four keys, in the order forward, back, left, right, the same order as
    // directionNames.
    for (const int key : Seats::getInstance()->keys[static_cast<std::size_t>(seat)])
        text += (text.empty() ? "" : " ") + keyName(key);
    return text;
}

// Indexed by key number 0–3 within a seat; the controller takes keys[0] to keys[3] as forward,
// back, left and right.
const char* const directionNames[] = {"forward", "back", "left", "right"};

// Only ever widens: a text longer than width is kept whole, so a long name pushes its row's later
// columns right.
std::string padded(std::string text, std::size_t width)
{
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

} // namespace

FrontDoor* FrontDoor::getInstance()
{
    // Built on first use and never deleted, so its state (page, selection, last input) lasts the
    // whole run.
    static FrontDoor* instance = new FrontDoor();
    return instance;
}

void FrontDoor::show(MenuPage newPage)
{
    // Reopening the page already shown keeps its selection, its message and any key being
    // remapped.
    if (newPage != page) {
        selected = 0;
        message.clear();
        remapSeat = -1;
    }
    page = newPage;
    // The menu counts as shown only when interactive; without the menus a page may be set without
    // being shown.
    GameState::getInstance()->menuShown = page != MenuPage::none && interactive;
}

void FrontDoor::openTitle()
{
    GameState* state = GameState::getInstance();
    // Going to the title always leaves the game unpaused, so nothing is left paused behind the
    // title.
    if (state->paused) {
        state->paused = false;
        std::cout << "Game continues" << std::endl;
    }
    show(MenuPage::title);
}

void FrontDoor::openPause()
{
    InputHandler::getInstance()->pauseGame();
    show(MenuPage::pause);
}

std::string FrontDoor::resultsLine()
{
    const std::vector<std::string> places = GameLogic::getInstance()->roundPlaces();
    std::string line;
    // Places are joined with three spaces: "1. A   2. B".
    for (std::size_t i = 0; i < places.size(); ++i)
        line += (i == 0 ? "" : "   ") + std::to_string(i + 1) + ". " + places[i];
    return line;
}

MenuScreen FrontDoor::currentScreen()
{
    // The screen is built anew on every call from the current settings, so a changed setting shows
    // on the next frame.
    MenuScreen screen;
    switch (page) {
    case MenuPage::none:
        break;
    case MenuPage::title:
        screen.title = "QUORVEL";
        screen.lines = {"last cube standing wins"};
        screen.items.push_back(item(playItem, "Play"));
        screen.items.push_back(item(playersItem, "Players", seatsSummary(settingSeats())));
        addSettingItems(screen.items);
        screen.items.push_back(item(quitItem, "Quit"));
        break;
    case MenuPage::pause:
        screen.title = "PAUSED";
        screen.items = {item(continueItem, "Continue"), item(newRoundItem, "New round"), item(settingsItem, "Settings"),
                        item(titleItem, "Back to the title"), item(quitItem, "Quit")};
        break;
    case MenuPage::settings:
        screen.title = "SETTINGS";
        addSettingItems(screen.items);
        screen.items.push_back(item(backItem, "Back"));
        break;
    case MenuPage::players: {
        screen.title = "PLAYERS";
        const SeatKinds kinds = settingSeats();
        for (int seat = 0; seat < seatCount; ++seat) {
            const SeatKind kind = kinds[static_cast<std::size_t>(seat)];
            std::string value = kind == SeatKind::computer ? "computer" : kind == SeatKind::empty ? "empty" : "person";
            if (kind == SeatKind::person) {
                value += Gamepads::getInstance()->isSeatSteered(seatNames[seat]) ? " (controller)"
                                                                                 : " (" + keysShown(seat) + ")";
            }
            // The seat value is adjustable: left and right step the kind through changeSeat.
            screen.items.push_back(item(firstSeatItem + seat, seatNames[seat], value, true));
        }
        screen.items.push_back(item(backItem, "Back"));
        break;
    }
    case MenuPage::controls:
        screen.title = "CONTROLS";
        screen.lines = {"Choose a key, then press the new one"};
        for (int seat = 0; seat < seatCount; ++seat) {
            for (int key = 0; key < 4; ++key) {
                // The key grid has seatCount * 4 items, and each id encodes its seat and direction
                // for act to decode.
                screen.items.push_back(item(firstKeyItem + seat * 4 + key,
                                            std::string(seatNames[seat]) + " " + directionNames[key],
                                            keyName(Seats::getInstance()->keys[static_cast<std::size_t>(seat)]
                                                                              [static_cast<std::size_t>(key)])));
            }
        }
        screen.items.push_back(item(backItem, "Back"));
        break;
    case MenuPage::scoreboard: {
        GameLogic* logic = GameLogic::getInstance();
        screen.title = logic->matchWinner + " wins the match!";
        screen.lines.push_back(padded("Player", 10) + padded("Points", 8) + "Rounds won");
        // lineColours matches lines one to one: grey for the header, then the player's colour for
        // each row.
        screen.lineColours.push_back(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
        for (const Cube* cube : ranking()) {
            screen.lines.push_back(padded(cube->name, 10) + padded(std::to_string(cube->score), 8) +
                                   padded(std::to_string(logic->roundWins[cube->name]), 10));
            screen.lineColours.push_back(playerColour(cube->name));
        }
        // Without the menus (the automation options) Space starts the next match.
        if (interactive)
            screen.items = {item(rematchItem, "Rematch"), item(titleItem, "Back to the title")};
        else
            screen.message = "Space: next match";
        break;
    }
    }
    // A page's own message (the scoreboard's hint) wins over the message from the last action.
    if (screen.message.empty())
        screen.message = message;
    // Clamps the remembered selection to this page's items; a page with no items gets 0.
    screen.selected = std::clamp(selected, 0, std::max(0, static_cast<int>(screen.items.size()) - 1));
    return screen;
}

void FrontDoor::update()
{
    GameState* state = GameState::getInstance();
    // The scoreboard comes with the deciding round's win and goes once a new match began.
    if (state->matchOver && page == MenuPage::none)
        show(MenuPage::scoreboard);
    else if (!state->matchOver && page == MenuPage::scoreboard)
        show(MenuPage::none);
    // Set again on every frame, because the page can change without show being called, for example
    // on the very first frame.
    state->menuShown = page != MenuPage::none && interactive;
    if (!interactive)
        return;

    const int width = state->width;
    const int height = state->height;
    Gamepads* gamepads = Gamepads::getInstance();
    if (page == MenuPage::none) {
        // P, Escape and Start open the pause menu; Escape still closes the help first, and Start
        // still starts the next round once one is won.
        InputHandler* keys = InputHandler::getInstance();
        // While the help is shown the quit key is not read here at all, so it stays free to close
        // the help.
        const bool escape = !state->helpShown && keys->isKeyPressedOnce(keys->quitKey);
        const bool pause = keys->isKeyPressedOnce(keys->pauseKey);
        // Start is not taken while a round is won but the match not over, and startPressed is left
        // set for the next round's start.
        const bool start = gamepads->startPressed && !state->roundOver;
        // Read all the same, so that a button held now does not count as pressed in the menu.
        (void)readInput(width, height);
        if (escape || pause || start) {
            gamepads->startPressed = false;
            openPause();
        }
        return;
    }
    // While a key is being remapped, takeRemappedKey takes the keyboard, and the menu's own input
    // is read and dropped.
    if (remapSeat >= 0) {
        takeRemappedKey();
        (void)readInput(width, height);
        return;
    }
    // Input is read before the screen is built, so a change made now shows on the next frame.
    const MenuInput input = readInput(width, height);
    MenuScreen screen = currentScreen();
    MenuInput pageInput = input;
    if (gamepads->startPressed) {
        // Start leaves the pause menu (back to the game) and chooses on every other page.
        (page == MenuPage::pause ? pageInput.back : pageInput.choose) = true;
        gamepads->startPressed = false;
    }
    const MenuChoice choice = handleMenuInput(screen, pageInput, width, height);
    // handleMenuInput moves the selection on its copy of the screen; it is kept for the next
    // frame.
    selected = screen.selected;
    act(choice);
}

void FrontDoor::act(const MenuChoice& choice)
{
    GameState* state = GameState::getInstance();
    GameLogic* logic = GameLogic::getInstance();
    // Back from the scoreboard or with no page does nothing.
    if (choice.back) {
        switch (page) {
        case MenuPage::title:
            // The title's last item is Quit, so Back there only moves the selection onto it and
            // quits nothing.
            selected = static_cast<int>(currentScreen().items.size()) - 1;  // onto Quit
            break;
        case MenuPage::pause:
            InputHandler::getInstance()->continueGame();
            show(MenuPage::none);
            break;
        case MenuPage::settings:
            show(settingsReturn);
            break;
        case MenuPage::players:
            show(MenuPage::title);
            break;
        case MenuPage::controls:
            // Controls opened from the pause settings go back there; opened from the title they go
            // back to the title.
            show(settingsReturn == MenuPage::pause ? MenuPage::settings : MenuPage::title);
            break;
        default:
            break;
        }
        return;
    }
    if (choice.item < 0)
        return;
    const int id = choice.item;
    // Key ids are tested before seat ids, because every key id (200 and up) is also at least
    // firstSeatItem.
    if (id >= firstKeyItem) {
        remapSeat = (id - firstKeyItem) / 4;
        remapKey = (id - firstKeyItem) % 4;
        message = "Press the new key (Escape keeps the old one)";
        return;
    }
    if (id >= firstSeatItem) {
        changeSeat(id - firstSeatItem, choice.change);
        return;
    }
    switch (id) {
    case playItem:
        // The seats are taken first, so the cubes of the new seating exist when the match starts.
        takeSeats();
        show(MenuPage::none);
        // The match is played in the arena the menus chose.
        ArenaPlay::getInstance()->change(state->arena);
        logic->startNewMatch();
        break;
    case playersItem:
        show(MenuPage::players);
        break;
    case strengthItem: {
        static const char* const levels[] = {"easy", "normal", "hard"};
        BotLevel level = BotLevel::normal;
        parseBotLevel(state->botLevel, level);
        // Adding 3 keeps the number from going negative: level 0 stepped by -1 gives (0 - 1 + 3) %
        // 3 = 2, and 2 stepped by +1 gives 0.
        const int next = (static_cast<int>(level) + choice.change + 3) % 3;
        changeSetting("botLevel", levels[next]);
        // The level is read again from the state after the change, so the computer players get the
        // stored level.
        parseBotLevel(state->botLevel, level);
        ComputerPlayers::getInstance()->setLevel(level);
        break;
    }
    case matchItem:
        changeSetting("matchPoints", std::to_string(stepMatchLength(state->matchPoints, choice.change)));
        break;
    case arenaItem:
        changeSetting("arena", stepArena(state->arena, choice.change));
        break;
    case volumeItem: {
        const int volume = std::clamp(state->volume, 0, 100);
        // Going up from 100 wraps to 0 and going down from 0 wraps to 100; other values move by
        // one step.
        const int next = choice.change > 0 ? (volume >= 100 ? 0 : volume + volumeStep) : (volume <= 0 ? 100 : volume - volumeStep);
        // Rounds down to a step: 47 up gives 57, stored as 50; 47 down gives 37, stored as 30; 95
        // up gives 105, stored as 100.
        changeSetting("volume", std::to_string(std::clamp(next - next % volumeStep, 0, 100)));
        GlobalSoundManager::getInstance()->applyVolume();
        break;
    }
    case windowItem:
        // The setting is written as the opposite of the current mode before toggleFullscreen
        // switches it, so the two agree afterwards.
        changeSetting("fullscreen", isFullscreen() ? "false" : "true");
        toggleFullscreen();
        break;
    case controlsItem:
        show(MenuPage::controls);
        break;
    case quitItem:
        state->running = false;
        break;
    case continueItem:
        InputHandler::getInstance()->continueGame();
        show(MenuPage::none);
        break;
    case newRoundItem:
        // Unpauses directly rather than through continueGame, then starts the next round of the
        // same match.
        state->paused = false;
        show(MenuPage::none);
        logic->startNextRound();
        break;
    case settingsItem:
        // settingsReturn decides where Back goes from the settings page and from the controls
        // page.
        settingsReturn = MenuPage::pause;
        show(MenuPage::settings);
        break;
    case titleItem:
        settingsReturn = MenuPage::title;
        openTitle();
        break;
    case rematchItem:
        show(MenuPage::none);
        logic->startNewMatch();
        break;
    case backItem:
        // Back as an item does what Escape does on the same page.
        act(MenuChoice{-1, 0, true});
        break;
    default:
        break;
    }
}

void FrontDoor::changeSeat(int seat, int direction)
{
    // person, computer, empty and round again, passing over a kind that would leave fewer than
    // two seats taken.
    SeatKinds kinds = settingSeats();
    const SeatKind order[] = {SeatKind::person, SeatKind::computer, SeatKind::empty};
    // The seat's current kind, taken as a number, is the starting index into order.
    int index = static_cast<int>(kinds[static_cast<std::size_t>(seat)]);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Adding 2 is the same as one step back in a ring of three.
        index = (index + (direction < 0 ? 2 : 1)) % 3;
        kinds[static_cast<std::size_t>(seat)] = order[index];
        const std::string spec = seatsText(kinds);
        SeatKinds checked;
        std::string problem;
        // The trial seating is checked in full; a failed check leaves the setting unchanged and
        // tries the next kind.
        if (parseSeats(spec, checked, problem)) {
            changeSetting("seats", spec);
            message.clear();
            return;
        }
        // After two failed tries the seat keeps its kind and the message stays; a later success
        // clears it.
        message = "At least two seats must be taken";
    }
}

void FrontDoor::takeSeats()
{
    const SeatKinds kinds = settingSeats();
    GameState* state = GameState::getInstance();
    for (int seat = 0; seat < seatCount; ++seat) {
        const auto cube = state->allPlayers.find(seatNames[seat]);
        // Each seat that becomes empty has its cube forgotten by the computer players while the
        // cube still exists, before seatCubes removes it.
        if (kinds[static_cast<std::size_t>(seat)] == SeatKind::empty && cube != state->allPlayers.end())
            ComputerPlayers::getInstance()->forget(cube->second);
    }
    Seats::getInstance()->seat(kinds);
    Scene::getInstance()->seatCubes();
}

void FrontDoor::takeRemappedKey()
{
    InputHandler* input = InputHandler::getInstance();
    // Escape cancels the remapping and keeps the old key; it can never become a steering key.
    if (input->isKeyPressedOnce(GLFW_KEY_ESCAPE)) {
        remapSeat = -1;
        message.clear();
        return;
    }
    Seats* seats = Seats::getInstance();
    // Every key from Space to the last one is read in turn, and the first one newly pressed
    // decides.
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
        if (!input->isKeyPressedOnce(key))
            continue;
        // A key steers one direction of one seat and gives no command.
        for (int seat = 0; seat < seatCount; ++seat) {
            for (int direction = 0; direction < 4; ++direction) {
                if (seats->keys[static_cast<std::size_t>(seat)][static_cast<std::size_t>(direction)] == key &&
                    !(seat == remapSeat && direction == remapKey)) {
                    message = keyName(key) + " is already " + seatNames[seat] + " " + directionNames[direction];
                    // A rejected key leaves remapSeat set, so the menu keeps waiting for another
                    // key.
                    return;
                }
            }
        }
        // Enter is refused too, because it chooses menu items.
        if (input->isCommandKey(key) || key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) {
            message = keyName(key) + " gives a command; choose another key";
            return;
        }
        SeatKeys& keys = seats->keys[static_cast<std::size_t>(remapSeat)];
        keys[static_cast<std::size_t>(remapKey)] = key;
        // The seat's cube, if it has one, steers with the new key at once.
        const auto cube = GameState::getInstance()->allPlayers.find(seatNames[remapSeat]);
        if (cube != GameState::getInstance()->allPlayers.end()) {
            Controller* controller = cube->second->controller;
            controller->forwardKey = keys[0];
            controller->backKey = keys[1];
            controller->leftKey = keys[2];
            controller->rightKey = keys[3];
        }
        // The new key is saved to the settings under the seat's name, so it lasts beyond this run.
        changeSetting(std::string("keys") + seatNames[remapSeat], seatKeysText(keys));
        message = std::string(seatNames[remapSeat]) + " " + directionNames[remapKey] + " is now " + keyName(key);
        remapSeat = -1;
        return;
    }
}

void FrontDoor::draw(TextRenderer& text, int width, int height)
{
    const GameState* state = GameState::getInstance();
    // Depth testing is switched off so the text draws over the scene, and it is switched back on
    // only if it was on before.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    // The placings show only between rounds of a match still going, and only with no menu over
    // them.
    if (state->roundOver && !state->matchOver && page == MenuPage::none) {
        // Under the winner's line in the middle of the picture.
        const int size = std::max(8, menuTextSize(width, height) * 2 / 3);
        text.drawShadowedText(TextInfo(width / 2, height / 2 - 3 * size, size, resultsLine(), "middle"),
                              glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    if (page != MenuPage::none)
        drawMenu(currentScreen(), text, width, height);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
}

MenuInput FrontDoor::readInput(int width, int height)
{
    MenuInput input;
    InputHandler* keys = InputHandler::getInstance();
    input.up = keys->isKeyPressedOnce(GLFW_KEY_UP);
    input.down = keys->isKeyPressedOnce(GLFW_KEY_DOWN);
    input.left = keys->isKeyPressedOnce(GLFW_KEY_LEFT);
    input.right = keys->isKeyPressedOnce(GLFW_KEY_RIGHT);
    // The single | reads both Enter keys on every frame, so neither keeps a press for a later
    // frame.
    input.choose = keys->isKeyPressedOnce(GLFW_KEY_ENTER) | keys->isKeyPressedOnce(GLFW_KEY_KP_ENTER);
    input.back = keys->isKeyPressedOnce(GLFW_KEY_ESCAPE);

    // Controllers: the D-pad or the stick (each push counts once), A chooses, B goes back.
    const Gamepads* gamepads = Gamepads::getInstance();
    for (int slot = 0; slot < gamepadSlotCount && slot < 16; ++slot) {
        const auto& pad = gamepads->pads[static_cast<std::size_t>(slot)];
        std::array<unsigned char, 15> buttons = {};
        std::array<float, 2> stick = {0.0f, 0.0f};
        // An empty slot reads as released buttons and a centred stick; storing that in the last
        // state means a held button on a pad that comes back counts as a new press.
        if (pad) {
            std::copy(std::begin(pad->state.buttons), std::end(pad->state.buttons), buttons.begin());
            stick = {pad->state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], pad->state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]};
        }
        // Counts only the frame on which a button goes from released to pressed.
        const auto pressed = [&](int button) {
            return buttons[static_cast<std::size_t>(button)] == GLFW_PRESS &&
                   lastButtons[slot][static_cast<std::size_t>(button)] != GLFW_PRESS;
        };
        // Example: the stick moving up from -0.3 to -0.7 gives 0.7 > 0.5 after 0.3 <= 0.5, so it
        // counts once; holding it at -0.7 counts no more.
        const auto pushed = [&](int axis, float sign) {
            return stick[static_cast<std::size_t>(axis)] * sign > stickThreshold &&
                   lastStick[slot][static_cast<std::size_t>(axis)] * sign <= stickThreshold;
        };
        // On the left stick up is negative Y, which is why up tests the sign -1.
        input.up |= pressed(GLFW_GAMEPAD_BUTTON_DPAD_UP) || pushed(1, -1.0f);
        input.down |= pressed(GLFW_GAMEPAD_BUTTON_DPAD_DOWN) || pushed(1, 1.0f);
        input.left |= pressed(GLFW_GAMEPAD_BUTTON_DPAD_LEFT) || pushed(0, -1.0f);
        input.right |= pressed(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT) || pushed(0, 1.0f);
        input.choose |= pressed(GLFW_GAMEPAD_BUTTON_A);
        input.back |= pressed(GLFW_GAMEPAD_BUTTON_B);
        lastButtons[slot] = buttons;
        lastStick[slot] = stick;
    }

    // The mouse: the pointer selects what it is over, the left button chooses it.
    if (window) {
        double x = 0.0;
        double y = 0.0;
        int windowWidth = 0;
        int windowHeight = 0;
        glfwGetCursorPos(window, &x, &y);
        glfwGetWindowSize(window, &windowWidth, &windowHeight);
        // A window with no size (minimised) leaves the pointer as MenuInput starts it.
        if (windowWidth > 0 && windowHeight > 0) {
            // Window coordinates, +y down, to the framebuffer's pixels, +y up.
            input.pointerX = x * width / windowWidth;
            // Example: a window of 800×600 with a framebuffer of 1600×1200 turns the cursor (400,
            // 150) into (800, 900).
            input.pointerY = height - y * height / windowHeight;
        }
        input.pointerMoved = input.pointerX != lastPointerX || input.pointerY != lastPointerY;
        // A click shorter than a frame still counts: the button reads as pressed until read once.
        glfwSetInputMode(window, GLFW_STICKY_MOUSE_BUTTONS, GLFW_TRUE);
        const bool mouseDown = glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
        // A click counts only on the frame the left button goes down; holding it chooses nothing
        // more.
        input.click = mouseDown && !lastMouseDown;
        // The first frame only learns where the pointer is: a pointer resting over the window
        // must not pick an item when the menu appears.
        if (lastPointerX < 0.0)
            input.pointerMoved = false;
        lastPointerX = input.pointerX;
        lastPointerY = input.pointerY;
        lastMouseDown = mouseDown;
    }
    return input;
}
