// The four seats at the keyboard, Blue, Red, Green and Yellow, and who sits in each: a person at
// the seat's keys, the computer, or nobody.
#pragma once

#include "Steering.h"

#include <array>
#include <string>

// Who steers a seat's cube. An empty seat has no cube in the game at all.
enum class SeatKind { person, computer, empty };

constexpr int seatCount = 4;
using SeatKinds = std::array<SeatKind, seatCount>;  // in seat order: Blue, Red, Green, Yellow

// The seats' names in seat order; each is also the name of the seat's cube.
extern const char* const seatNames[seatCount];

// Seats a match at one machine needs taken: a round needs someone to beat.
constexpr int leastTakenSeats = 2;

// Every seat a person: the game as four people at one keyboard play it.
constexpr const char* defaultSeatsSpec = "hhhh";

// Reads a seat spec: four letters in seat order, 'h' a person, 'c' the computer, '-' empty, with
// at least leastTaken seats taken (two for a match at one machine; a machine that joins a network
// match may bring one). Returns false (and leaves outError saying what was expected) otherwise;
// outKinds is written only on success.
bool parseSeats(const std::string& spec, SeatKinds& outKinds, std::string& outError, int leastTaken = leastTakenSeats);

// The seat spec of the kinds, as parseSeats reads it: "hc-c".
std::string seatsText(const SeatKinds& kinds);

// The seat's index in seat order for a cube's name; -1 for a name that is no seat.
int seatIndex(const std::string& name);

// A seat's steering keys, GLFW key codes in the order forward, back, left, right.
using SeatKeys = std::array<int, 4>;
// The keys every seat has unless the settings remap them: W S A D, I K J L, the arrow keys, the
// keypad's 8 2 4 6.
extern const SeatKeys defaultSeatKeys[seatCount];
// Reads a seat's keys as the settings hold them, four key codes apart by blanks ("87 83 65 68"),
// each a key the keyboard has and none twice. outKeys is written only on success.
bool parseSeatKeys(const std::string& text, SeatKeys& outKeys);
// The same keys as the settings hold them.
std::string seatKeysText(const SeatKeys& keys);
// A key's name on screen: "W", "up arrow", "keypad 8"; "key 300" for one without a name here.
std::string keyName(int key);

// The seat table of the run. Created on first use and never destroyed; seated once at start-up,
// before the scene builds the cubes (which it does only for taken seats). After that a seat may
// change hands between a person and the computer; only the title menu seats it anew, between
// matches, and the scene then builds or removes cubes to match.
// Kept for the whole run: the kinds, which seats' keys have been pressed, what the seat key
// handed to the computer.
class Seats {
public:
    static Seats* getInstance();

    // Seats the run (before the scene is built); forgets every handover and pressed key.
    void seat(const SeatKinds& newKinds);

    // who sits where
    SeatKind kindOf(const std::string& name) const;   // empty for a name that is no seat
    bool isTaken(const std::string& name) const;      // a person or the computer
    bool isAnyPersonSeated() const;                   // at this machine: remote people do not count

    // handovers; each change of hands prints one line, such as "Red is now played by the computer"
    // A steering key of the seat is held this frame: remembered for the seat key, and a computer
    // seat goes to the person at once. Returns true when the seat changed hands.
    bool steeringKeysPressed(const std::string& name);
    // A game controller that took the computer's seat over was unplugged: the seat goes back to
    // the computer if a person still holds it. Returns true when the seat changed hands.
    bool handBackToComputer(const std::string& name);
    // The seat key: hands every person's seat whose steering keys were never pressed in this run
    // to the computer; the next press hands those still with the computer back to their people.
    void toggleIdleSeats();

    SeatKinds kinds = {SeatKind::person, SeatKind::person, SeatKind::person, SeatKind::person};
    // Each seat's steering keys; the scene gives them to the seat's cube. Set at start-up from the
    // settings and by the controls menu.
    std::array<SeatKeys, seatCount> keys = {defaultSeatKeys[0], defaultSeatKeys[1], defaultSeatKeys[2],
                                            defaultSeatKeys[3]};
    std::array<bool, seatCount> keysPressed = {};     // the seat's steering keys were held at least once
    std::array<bool, seatCount> handedByToggle = {};  // handed to the computer by the seat key's last press
    // Network play: a person at another machine plays the seat, which the computer holds for them
    // (its kind stays computer): the frame loop steers the cube with remoteSteering, which the
    // network session writes as it arrives, and the head-up display marks it "(net)". Never set
    // outside network play.
    std::array<bool, seatCount> remote = {};
    std::array<Steering, seatCount> remoteSteering = {};

private:
    Seats() = default;
    void handOver(int seat, SeatKind kind);
};
