// Start-up, the frame loop and shut-down: the order in which every subsystem is created and
// called each frame.
#pragma once

#include "Options.h"

#include <string>

// The three steps that bring up the window and the OpenGL entry points; each stops the game
// with its message when it fails.
void initGlfw();
void openWindow();
void initGlew();

// The start-up sequence after the configuration: window and GL, the size of the framebuffer the
// window really got (and the callbacks for its later sizes and focus), sound, scene, debug
// drawer, shadow map and post-processing.
void init();

// One frame's update (frame time in seconds): in a network match the session receives first and
// sends last; a network client draws the host's world instead of running updateWorld.
void update(double frameTime);
// One frame's simulation step (frame time in seconds): commands, rules, steering, physics, scene.
void updateWorld(double frameTime);
// Writes every cube's steering value for this frame (frame time in seconds) from whoever sits in
// its seat: a person through the seat's keys and the game controller on it together, or the
// computer (while the cube is in the round; standing still once it is out). Any steering key held
// hands a computer's seat to its person first. Called by update() before the physics step, never
// while paused; a replay then puts the recorded steering in place of what it wrote.
void fillSteering(double frameTime);

// Seats the players and sets the computer's strength before the level is built: the command
// line's choice, else the settings file's; a bad setting in the file gets one line and the
// default (every seat a person; normal).
void seatPlayers(const Options& options);
// Every seat's steering keys from the settings ("keysBlue=87 83 65 68"); a setting that is not
// four different key codes gets one line and the seat's own keys, and a key given twice (or a
// command's key) puts every seat back on its own keys.
void takeSeatKeys();
// The points that win a match: the command line's, else the settings'; a negative setting gets
// one line and the default (15).
void setMatchLength(const Options& options);
void render();

// The window title for a frame that took frameTime seconds: "Quorvel, FPS: 60".
std::string frameRateTitle(double frameTime);

// The frame clock: the clock's reading at the start of the last frame and at the last change of
// the window title.
struct FrameClock {
    double lastFrameTime = 0.0;
    double lastTitleTime = 0.0;
};

// A frame clock that starts now.
FrameClock startFrameClock();

// The start of every frame, before its update: reads the clock, shows the
// frame rate in the title at most once a second, sets the clear colour of the scene's targets and
// polls the window's events. The window itself is not cleared: render() covers all of it. Returns the frame time in seconds.
double beginFrame(FrameClock& clock);

// The end of every frame, after its render (and a screenshot, which reads the back buffer): shows
// the picture and reports an OpenGL error of the frame ("An OpenGl Error has occured!", one
// error flag fetched). Returns whether there was one. The game's loop and its frame benchmark
// both run frames as beginFrame, update, render, endFrame.
bool endFrame();

// The whole run: finding the data folder (fatal when none holds it), configuration, clock, init,
// the frame loop and shut-down, recording or replaying the match when the options ask. Each frame
// also takes up a new window size, pauses when the window lost the focus (not with a frame limit)
// and saves the F12 screenshot. Returns the exit status: 0, or 3 when a replay diverged.
int runGame(const Options& options);
