// The global record every module reads: settings, switches, the player registers, the light and
// shadow matrices, and the physics world.
#pragma once

#include "Gl.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include <map>
#include <string>

class Cube;

// Points that win a match unless the settings say otherwise: with four computer players a round
// lasts about a minute and its leader gains about two points, so a match lasts some eight rounds.
constexpr int defaultMatchPoints = 15;
// The longest match the command line and a replay take, in points (some thousand rounds).
constexpr int maxMatchPoints = 9999;

// One instance for the whole run, created by the first getInstance() (the configuration loader,
// before the window exists) and never destroyed.
// Settings: written once by the configuration file. Switches: flipped by the keyboard commands
// and the round rules. Player maps: filled while the scene builds the cubes.
class GameState {
public:
    static GameState* getInstance();

    // settings (configuration file); these are the values used when the file does not name them
    // Window size in pixels: the settings' starting size until the window opens, then the size of
    // the framebuffer it really has, following every resize and fullscreen switch.
    int width = 1280;
    int height = 720;
    bool fullscreen = false;    // open on the primary monitor with a 60 Hz refresh hint
    bool debugMode = false;     // physics debug lines and the free-flying camera (key T)
    bool partyMode = false;     // party sounds and tumbling cubes (F7 on/off, R off)
    bool loadBinaries = true;   // read the mesh cache instead of importing the level
    std::string seats = "hhhh"; // who sits where, as written ("seats"); read by start-up
    std::string botLevel = "normal"; // the computer's strength, as written ("botLevel"); read by start-up
    std::string arena = "classic";   // the arena played, or "random", as written ("arena"); read by start-up
    int volume = 100;           // sound level 0..100 (values outside are held at the ends)
    // A match is won by the first cube to this many points ("matchPoints"); 0: endless, the
    // scores add up for the whole run. Negative values from a file are refused at start-up.
    int matchPoints = defaultMatchPoints;
    // Each seat's steering keys as written ("keysBlue" ... "keysYellow": four key codes); empty:
    // the seat's own keys. Read by start-up, written by the controls menu.
    std::string seatKeys[4];

    // switches
    bool running = false;       // the frame loop runs while true; Escape clears it
    bool paused = false;        // no physics, no object update, round clock stands still
    float deathHeight = -24.0f; // a cube whose centre is below loses health and respawns
    float fallingHeight = -7.0f;// passing below plays "Falling" once per fall
    float spinFactor = 1.0f;    // ornament spin multiplier: 1 during a round, 4 once it is won
    bool roundOver = false;     // the current round has a winner
    bool matchOver = false;     // that round also decided the match: the scoreboard shows
    bool menuShown = false;     // a menu takes the input: commands and people's steering wait
    bool frustumCulling = false;// draw only objects inside the view frustum (F8)
    bool wireframe = false;     // scene passes drawn as lines (F3)
    bool helpShown = false;     // help overlay over the picture (F1 on/off, Escape off); the round stands meanwhile
    bool screenshotRequested = false; // F12: the frame loop saves this frame and clears it
    int levelBuild = 0;         // counts the level's static pieces and traps built anew for another arena

    // players, by name; non-owning (the scene owns the cubes)
    std::map<std::string, Cube*> allPlayers;    // every cube; entries are never removed
    std::map<std::string, Cube*> activePlayers; // cubes still in the current round

    // light and shadow
    glm::vec3 lightPosition = glm::vec3(0.0f, 4.0f, 0.0f); // world space, used for shading
    GLuint shadowTexture = 0;   // depth texture of the shadow pass; owned by the shadow map
    GLuint depthProgram = 0;    // program of the shadow pass; owned by the shadow map
    glm::mat4 biasMatrix;       // clip [-1, 1] to texture [0, 1]
    glm::mat4 depthBiasVP;      // biasMatrix * depthVP
    glm::mat4 depthVP;          // light projection * light view

    // physics; owned, created in the constructor, never torn down
    btBroadphaseInterface* broadphase = nullptr;
    btDefaultCollisionConfiguration* collisionConfiguration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* dynamicsWorld = nullptr;

    // collision masks (groups: 1 cubes, 2 static pieces, 4 traps)
    int cubeCollisionMask = 7;
    int staticCollisionMask = 1;
    int harmfulCollisionMask = 1;

private:
    GameState();
};
