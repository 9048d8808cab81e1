// The game controllers in play: which are plugged in, which seat each steers, and their Start
// button.
#pragma once

#include "Platform.h"
#include "Steering.h"

#include <array>
#include <optional>
#include <string>

// Created on first use and never destroyed; everything is read through the controller door
// (readGamepad), once per frame, so controllers come and go during play and tests can drive them.
// Kept for the whole run: the controllers plugged in, each with its seat, and this frame's state.
class Gamepads {
public:
    static Gamepads* getInstance();

    // Reads every slot through the door. A controller that appeared takes the first free seat in
    // seat order (Blue, Red, Green, Yellow; empty seats have no cube and are passed over) and one
    // that went frees its seat at once, each with its console line. A controller on a computer's
    // seat takes it over for its person, like a steering key; when it goes, the seat goes back to
    // the computer, while a person's seat stays with the person's keys. Then every controller's
    // state of this frame is kept. Called once per frame after the window's events were polled
    // and before the commands are read, also while paused.
    void poll();

    // This frame's steering from the controller on the seat; none when no controller is there,
    // so a cube whose controller was unplugged never keeps its last stick position.
    Steering steeringFor(const std::string& seat) const;
    // Whether a controller steers the seat now.
    bool isSeatSteered(const std::string& seat) const;

    bool startPressed = false;  // a controller's Start button went down in the last poll

    // One controller plugged into one of the window library's slots.
    struct Pad {
        unsigned int connection = 0;  // the slot's connection count when this one arrived
        std::string name;             // as the window library names it
        std::string seat;             // the seat it steers, empty when all seats were taken
        bool tookComputerSeat = false;  // the seat was the computer's when this one arrived
        GLFWgamepadstate state{};     // buttons and axes of the last poll
    };
    std::array<std::optional<Pad>, gamepadSlotCount> pads;  // by slot; empty where none is plugged

private:
    Gamepads() = default;

    void connect(int slot, const GamepadReading& reading);
    void disconnect(int slot);
    std::string firstFreeSeat() const;
    const Pad* padOnSeat(const std::string& seat) const;

    // Per slot: the connection count of a joystick without a mapping, once its line was printed.
    std::array<std::optional<unsigned int>, gamepadSlotCount> unmappedReported;
};
