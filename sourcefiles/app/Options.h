// Command-line options for automation and headless runs. With none, the game plays until
// Escape or the window is closed.
#pragma once

#include "ComputerPlayers.h"
#include "NetSession.h"
#include "Seats.h"

#include <optional>
#include <string>

struct Options {
    long long frames = -1;   // stop after this many frames through the normal shut-down; -1: no limit
    std::string screenshot;  // when the run ends, write the last frame shown as a PNG here; empty: none
    std::optional<SeatKinds> seats;     // who sits where; unset: the settings file says
    std::optional<BotLevel> botLevel;   // the computer's strength; unset: the settings file says
    std::optional<int> matchPoints;     // points that win a match, 0 endless; unset: the settings say
    std::optional<std::string> arena;   // an arena's name, "random" or "list"; unset: the settings say
    std::string record;      // record the match into this replay file; empty: no recording
    std::string replay;      // play this replay file instead of the clock and the keys; empty: none
    bool fixedStep = false;  // the clock moves exactly 1/60 s per frame, whatever the wall clock says
    bool menu = false;       // --menu: open on the title menu, even with the automation options
    bool play = false;       // --play: straight into the round, without the title menu
    bool host = false;       // --host: others may join this match over the network
    int hostPort = defaultNetPort;      // the port --host listens on
    std::optional<JoinAddress> join;    // --join: play in the match another machine hosts
    bool showHelp = false;     // --help: print the options and stop before anything starts
    bool showVersion = false;  // --version: print the version and stop before anything starts
};

// The usage line keeps its text; --help lists every option, the newer ones too.
constexpr const char* usageLine =
    "usage: quorvel [--frames N] [--screenshot FILE.png] [--seats SPEC] [--bot-level easy|normal|hard] "
    "[--record FILE | --replay FILE] [--fixed-step]";

// Whether the run opens on the title menu: --menu, or a start for play (none of --seats, --frames,
// --record, --replay, --screenshot, --host, --join) without --play.
bool isStartedForPlay(const Options& options);

// What --help prints: the usage line, every option, where the data and settings are found.
std::string helpText();

// What --version prints: "quorvel " and the version.
std::string versionText();

// Parses argv; returns false (and leaves outError naming the problem) on an unknown option,
// a missing value, a frame count that is not a positive whole number, a match length that is not
// a whole number from 0 to maxMatchPoints, a bad seat spec, an unknown strength, an arena that
// cannot be named so (whether it exists is known once the data folder is), both --record and
// --replay, --arena with --replay (the replay plays where it was recorded), a --join address that
// cannot be read (see parseJoinAddress), both --host and --join, or --join or --host with an
// option a network match cannot follow (--replay, --menu; --record with --join).
bool parseOptions(int argc, const char* const* argv, Options& outOptions, std::string& outError);
