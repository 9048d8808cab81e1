// Command-line options for automation and headless runs. With none, the game plays until
// Escape or the window is closed.
#pragma once

#include <string>

struct Options {
    long long frames = -1;   // stop after this many frames through the normal shut-down; -1: no limit
    std::string screenshot;  // when the run ends, write the last frame shown as a PNG here; empty: none
};

constexpr const char* usageLine = "usage: quorvel [--frames N] [--screenshot FILE.png]";

// Parses argv; returns false (and leaves outError naming the problem) on an unknown option,
// a missing value or a frame count that is not a positive whole number.
bool parseOptions(int argc, const char* const* argv, Options& outOptions, std::string& outError);
