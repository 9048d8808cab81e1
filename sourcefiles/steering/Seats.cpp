// The seat table: reading a seat spec, and the seats changing hands during a run.
#include "Seats.h"

#include <iostream>

const char* const seatNames[seatCount] = {"Blue", "Red", "Green", "Yellow"};

namespace {

constexpr int leastTakenSeats = 2;  // a round needs someone to beat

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

bool parseSeats(const std::string& spec, SeatKinds& outKinds, std::string& outError)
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
    if (taken < leastTakenSeats) {
        outError = "at least two seats must be taken (h or c)";
        return false;
    }
    outKinds = kinds;
    return true;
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
    static Seats* instance = new Seats();
    return instance;
}

void Seats::seat(const SeatKinds& newKinds)
{
    kinds = newKinds;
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
    for (SeatKind kind : kinds) {
        if (kind == SeatKind::person)
            return true;
    }
    return false;
}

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

void Seats::toggleIdleSeats()
{
    bool anyHandedBack = false;
    for (int seat = 0; seat < seatCount; ++seat) {
        if (!handedByToggle[seat])
            continue;
        handedByToggle[seat] = false;
        anyHandedBack = true;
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

void Seats::handOver(int seat, SeatKind kind)
{
    kinds[seat] = kind;
    std::cout << seatNames[seat] << " is now played by "
              << (kind == SeatKind::computer ? "the computer" : "a person") << std::endl;
}
