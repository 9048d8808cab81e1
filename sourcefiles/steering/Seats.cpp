// The seat table: reading a seat spec, and the seats changing hands during a run.
#include "Seats.h"

#include "Gl.h"

#include <iostream>
#include <set>
#include <sstream>

// The index in this table is the seat's index everywhere else: seatIndex matches a cube's name
// against it to find its row in kinds, keys, keysPressed, handedByToggle and remote.
const char* const seatNames[seatCount] = {"Blue", "Red", "Green", "Yellow"};

// Each row is one seat's forward, back, left, right. The four rows share no key, so all four seats
// can steer from one keyboard at once.
const SeatKeys defaultSeatKeys[seatCount] = {
    {GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_A, GLFW_KEY_D},
    {GLFW_KEY_I, GLFW_KEY_K, GLFW_KEY_J, GLFW_KEY_L},
    {GLFW_KEY_UP, GLFW_KEY_DOWN, GLFW_KEY_LEFT, GLFW_KEY_RIGHT},
    {GLFW_KEY_KP_8, GLFW_KEY_KP_2, GLFW_KEY_KP_4, GLFW_KEY_KP_6},
};

// Reads into a local copy, so outKeys stays as it was on any failure. For example "87 83 65 68"
// passes, "87 87 65 68" fails at the second 87 because seen already holds it, and "87 83 65 68 1"
// fails on its fifth word.
bool parseSeatKeys(const std::string& text, SeatKeys& outKeys)
{
    std::istringstream in(text);
    SeatKeys keys = {};
    std::set<int> seen;
    for (int& key : keys) {
        // A word that is not a number fails the extraction. Codes below GLFW_KEY_SPACE are
        // refused, which includes GLFW_KEY_UNKNOWN (-1).
        if (!(in >> key) || key < GLFW_KEY_SPACE || key > GLFW_KEY_LAST || !seen.insert(key).second)
            return false;
    }
    std::string rest;
    if (in >> rest)
        return false;
    outKeys = keys;
    return true;
}

std::string seatKeysText(const SeatKeys& keys)
{
    return std::to_string(keys[0]) + " " + std::to_string(keys[1]) + " " + std::to_string(keys[2]) + " " +
           std::to_string(keys[3]);
}

// GLFW gives letters and digits the codes of their ASCII characters, so the code itself is the
// name: GLFW_KEY_W gives "W". Keypad and function keys are named by their offset: KP_8 gives
// "keypad 8", and F1 plus 1 gives "F2".
std::string keyName(int key)
{
    if ((key >= GLFW_KEY_A && key <= GLFW_KEY_Z) || (key >= GLFW_KEY_0 && key <= GLFW_KEY_9))
        return std::string(1, static_cast<char>(key));
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
        return "keypad " + std::to_string(key - GLFW_KEY_KP_0);
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25)
        return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
    switch (key) {
    case GLFW_KEY_UP: return "up arrow";
    case GLFW_KEY_DOWN: return "down arrow";
    case GLFW_KEY_LEFT: return "left arrow";
    case GLFW_KEY_RIGHT: return "right arrow";
    case GLFW_KEY_SPACE: return "Space";
    case GLFW_KEY_ENTER: return "Enter";
    case GLFW_KEY_TAB: return "Tab";
    case GLFW_KEY_LEFT_SHIFT: return "left Shift";
    case GLFW_KEY_RIGHT_SHIFT: return "right Shift";
    case GLFW_KEY_LEFT_CONTROL: return "left Ctrl";
    case GLFW_KEY_RIGHT_CONTROL: return "right Ctrl";
    case GLFW_KEY_COMMA: return ",";
    case GLFW_KEY_PERIOD: return ".";
    case GLFW_KEY_SLASH: return "/";
    case GLFW_KEY_SEMICOLON: return ";";
    case GLFW_KEY_MINUS: return "-";
    default: return "key " + std::to_string(key);
    }
}

namespace {


bool kindFromLetter(char letter, SeatKind& outKind)
{
    switch (letter) {
    case 'h':
        outKind = SeatKind::person;
        return true;
    case 'c':
        outKind = SeatKind::computer;
        return true;
    case '-':
        outKind = SeatKind::empty;
        return true;
    default:
        return false;
    }
}

} // namespace

// The length is checked first, so "hcc" and "hccc-" fail before any letter is read. Trace: "c-h-"
// gives computer, empty, person, empty with taken 2, which meets the default leastTaken of 2.
// outKinds is written only after every check passes.
bool parseSeats(const std::string& spec, SeatKinds& outKinds, std::string& outError, int leastTaken)
{
    constexpr const char* expected =
        "expected four letters for Blue, Red, Green and Yellow, each h (a person), c (the computer) or - (empty)";
    if (spec.size() != seatCount) {
        outError = expected;
        return false;
    }
    SeatKinds kinds;
    int taken = 0;
    for (int seat = 0; seat < seatCount; ++seat) {
        if (!kindFromLetter(spec[seat], kinds[seat])) {
            outError = expected;
            return false;
        }
        if (kinds[seat] != SeatKind::empty)
            ++taken;
    }
    if (taken < leastTaken) {
        outError = leastTaken == 1 ? "at least one seat must be taken (h or c)" : "at least two seats must be taken (h or c)";
        return false;
    }
    outKinds = kinds;
    return true;
}

std::string seatsText(const SeatKinds& kinds)
{
    std::string spec;
    for (const SeatKind kind : kinds)
        spec += kind == SeatKind::person ? 'h' : kind == SeatKind::computer ? 'c' : '-';
    return spec;
}

int seatIndex(const std::string& name)
{
    for (int seat = 0; seat < seatCount; ++seat) {
        if (name == seatNames[seat])
            return seat;
    }
    return -1;
}

Seats* Seats::getInstance()
{
    // The table is never deleted, so the pointer stays valid for the whole run.
    static Seats* instance = new Seats();
    return instance;
}

// Every per-seat flag is reset together, so no handover, pressed key or network mark from the
// previous seating carries into the new one.
void Seats::seat(const SeatKinds& newKinds)
{
    kinds = newKinds;
    remote = {};
    remoteSteering = {};
    keysPressed = {};
    handedByToggle = {};
}

SeatKind Seats::kindOf(const std::string& name) const
{
    const int seat = seatIndex(name);
    return seat < 0 ? SeatKind::empty : kinds[seat];
}

bool Seats::isTaken(const std::string& name) const
{
    return kindOf(name) != SeatKind::empty;
}

bool Seats::isAnyPersonSeated() const
{
    for (int seat = 0; seat < seatCount; ++seat) {
        if (kinds[seat] == SeatKind::person && !remote[seat])
            return true;
    }
    return false;
}

// keysPressed is set for person and computer seats alike, so toggleIdleSeats never picks a seat
// whose keys were ever held. Only a computer seat changes hands, which is why a person seat
// returns false.
bool Seats::steeringKeysPressed(const std::string& name)
{
    const int seat = seatIndex(name);
    if (seat < 0 || kinds[seat] == SeatKind::empty)
        return false;
    keysPressed[seat] = true;
    if (kinds[seat] != SeatKind::computer)
        return false;
    // Taken back by hand: the seat key's next press has nothing to return here.
    handedByToggle[seat] = false;
    handOver(seat, SeatKind::person);
    return true;
}

bool Seats::handBackToComputer(const std::string& name)
{
    const int seat = seatIndex(name);
    if (seat < 0 || kinds[seat] != SeatKind::person)
        return false;
    handOver(seat, SeatKind::computer);
    return true;
}

// Works as a two-state switch kept in handedByToggle. If any seat is marked, this press only
// clears the marks and returns computer-held marked seats to their people. Otherwise every person
// seat with no pressed keys goes to the computer and is marked. Trace: for hhhc with only Blue
// pressed, the first press hands Red and Green over, and the second gives them back while Yellow
// stays with the computer.
void Seats::toggleIdleSeats()
{
    bool anyHandedBack = false;
    for (int seat = 0; seat < seatCount; ++seat) {
        if (!handedByToggle[seat])
            continue;
        handedByToggle[seat] = false;
        anyHandedBack = true;
        // The kind check leaves a marked seat that a person already holds as it is, only clearing
        // its mark.
        if (kinds[seat] == SeatKind::computer)
            handOver(seat, SeatKind::person);
    }
    if (anyHandedBack)
        return;
    for (int seat = 0; seat < seatCount; ++seat) {
        if (kinds[seat] == SeatKind::person && !keysPressed[seat]) {
            handedByToggle[seat] = true;
            handOver(seat, SeatKind::computer);
        }
    }
}

// Every change of hands goes through here, so each one prints exactly one line. The new kind is
// written without comparing it to the old one.
void Seats::handOver(int seat, SeatKind kind)
{
    kinds[seat] = kind;
    std::cout << seatNames[seat] << " is now played by "
              << (kind == SeatKind::computer ? "the computer" : "a person") << std::endl;
}
