// The game controllers in play and their seats.
#include "Gamepads.h"

#include "GamepadSteering.h"
#include "Seats.h"

#include <iostream>

// Created on first use and never deleted, so the pointer stays valid to the end of the process.
Gamepads* Gamepads::getInstance()
{
    static Gamepads* instance = new Gamepads();
    return instance;
}

void Gamepads::poll()
{
    // Cleared first, so it reports only a press seen in this poll.
    startPressed = false;
    for (int slot = 0; slot < gamepadSlotCount; ++slot) {
        const GamepadReading reading = readGamepad(slot);
        std::optional<Pad>& pad = pads[slot];
        // Gone, lost its mapping, or another controller took the slot since the last frame.
        if (pad && (!reading.isGamepad || reading.connection != pad->connection))
            disconnect(slot);

        // Forgetting the report when the slot empties means a joystick without a mapping that is
        // plugged in later gets its line again.
        if (!reading.present) {
            unmappedReported[slot].reset();
        } else if (!reading.isGamepad) {
            // Keyed by connection count, so each unmapped joystick is reported once per plug-in,
            // not once per frame.
            if (unmappedReported[slot] != reading.connection) {
                std::cout << "Controller without a mapping, ignored: " << reading.name << " (" << reading.guid << ")"
                          << std::endl;
                unmappedReported[slot] = reading.connection;
            }
        } else if (!pad) {
            // When the connection changed, disconnect above has already emptied the slot, so a
            // replacement controller connects in the same poll.
            connect(slot, reading);
        } else {
            // Only an up-to-down change counts: a held Start sets startPressed once, and the poll
            // that connects a pad never sets it.
            const bool startWasDown = pad->state.buttons[GLFW_GAMEPAD_BUTTON_START] == GLFW_PRESS;
            pad->state = reading.state;
            if (!startWasDown && pad->state.buttons[GLFW_GAMEPAD_BUTTON_START] == GLFW_PRESS)
                startPressed = true;
        }
    }
}

Steering Gamepads::steeringFor(const std::string& seat) const
{
    const Pad* pad = padOnSeat(seat);
    return pad ? steeringFromGamepad(pad->state) : Steering{};
}

bool Gamepads::isSeatSteered(const std::string& seat) const
{
    return padOnSeat(seat) != nullptr;
}

void Gamepads::connect(int slot, const GamepadReading& reading)
{
    Pad pad;
    pad.connection = reading.connection;
    pad.name = reading.name;
    pad.seat = firstFreeSeat();
    // Start already held when plugged in is not a press.
    pad.state = reading.state;
    if (pad.seat.empty())
        std::cout << "Controller connected: " << pad.name << " -> no free seat" << std::endl;
    else
        std::cout << "Controller connected: " << pad.name << " -> " << pad.seat << std::endl;
    unmappedReported[slot].reset();
    if (!pad.seat.empty()) {
        // Like a steering key: the computer's seat goes to its person, and the seat counts as in
        // use, so the seat key leaves it alone.
        Seats* seats = Seats::getInstance();
        // Read before steeringKeysPressed, so it records the seat's kind as it was when the pad
        // arrived.
        pad.tookComputerSeat = seats->kindOf(pad.seat) == SeatKind::computer;
        seats->steeringKeysPressed(pad.seat);
    }
    pads[slot] = pad;
}

void Gamepads::disconnect(int slot)
{
    const Pad& pad = *pads[slot];
    if (pad.seat.empty())
        std::cout << "Controller disconnected: " << pad.name << " (no seat)" << std::endl;
    else
        std::cout << "Controller disconnected: " << pad.seat << std::endl;
    // Only a seat taken from the computer is handed back; a person's seat stays with the person.
    if (pad.tookComputerSeat)
        Seats::getInstance()->handBackToComputer(pad.seat);
    pads[slot].reset();
}

std::string Gamepads::firstFreeSeat() const
{
    const Seats* seats = Seats::getInstance();
    for (const char* seat : seatNames) {
        // A seat qualifies when Seats reports it taken and no other pad steers it; the first in
        // seatNames order wins, and an empty string means none.
        if (seats->isTaken(seat) && !padOnSeat(seat))
            return seat;
    }
    return "";
}

const Gamepads::Pad* Gamepads::padOnSeat(const std::string& seat) const
{
    for (const std::optional<Pad>& pad : pads) {
        // Seatless pads are skipped, so an empty seat name never matches one.
        if (pad && !pad->seat.empty() && pad->seat == seat)
            return &*pad;
    }
    return nullptr;
}
