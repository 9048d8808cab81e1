// Start-up, the frame loop and shut-down.
#include "Game.h"

#include "Arena.h"
#include "ArenaChoice.h"
#include "BulletDebugDrawer_DeprecatedOpenGL.h"
#include "Camera.h"
#include "ComputerPlayers.h"
#include "Config.h"
#include "Cube.h"
#include "DataFolder.h"
#include "Fatal.h"
#include "FrontDoor.h"
#include "GamepadMappings.h"
#include "GamepadSteering.h"
#include "Gamepads.h"
#include "GameLogic.h"
#include "GameState.h"
#include "GlobalSoundManager.h"
#include "Hud.h"
#include "InputHandler.h"
#include "KeyboardSteering.h"
#include "MeshStorage.h"
#include "NetSession.h"
#include "Platform.h"
#include "PostProcessing.h"
#include "ReplaySession.h"
#include "Scene.h"
#include "Screenshot.h"
#include "Seats.h"
#include "SettingsFile.h"
#include "ShadowMap.h"
#include "SoundDevice.h"
#include "WorldDigest.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifndef QUORVEL_SOURCE_DATA
#define QUORVEL_SOURCE_DATA ""
#endif
#ifndef QUORVEL_BUILD_DIR
#define QUORVEL_BUILD_DIR ""
#endif

namespace {

constexpr int maxSubSteps = 10;
constexpr float fixedTimeStep = 1.0f / 60.0f;

// The start-up module's three file-level objects: built before main runs, without GL calls.
PostProcessing postProcessing;
BulletDebugDrawer_DeprecatedOpenGL debugDrawer;
ShadowMap shadowMap;

// What fillSteering saw last: the round and who steered each seat. The computer forgets what it
// was doing with a cube at a new round and whenever the seat changes hands.
struct SteeringMemory {
    int roundNumber = 0;
    std::array<SeatKind, seatCount> kinds = {SeatKind::person, SeatKind::person, SeatKind::person, SeatKind::person};
};
SteeringMemory steeringMemory;

// The run's recording, replay or fixed clock; null when the command line asked for none.
ReplaySession* session = nullptr;
// The run's network match, as its host or a client; null when the command line asked for none.
NetSession* network = nullptr;

// The framebuffer size reported by the window library's callback, taken up at the next frame;
// 0 while none is waiting.
int pendingWidth = 0;
int pendingHeight = 0;
bool pictureBuilt = false;  // the targets exist, so a new size rebuilds them
// Whether the window held the keyboard focus when last asked, and whether a focus event came
// since. X also sends focus events to a window that only gets the keys because the pointer is
// over it (no window manager, as on a virtual display): only the loss of a focus the window
// really held pauses the game.
bool hadFocus = false;
bool focusEventArrived = false;

// In debug mode the physics world draws its shapes and boxes over the pass just drawn.
void drawPhysicsDebugLines()
{
    if (!GameState::getInstance()->debugMode)
        return;
    Camera* camera = Scene::getInstance()->camera;
    debugDrawer.setMatrices(camera->getView(), camera->getProjection());
    GameState::getInstance()->dynamicsWorld->debugDrawWorld();
}

// A window size the game cannot draw ends the start-up with the setting and the range that works.
void refuseUndrawableWindowSize(int largest)
{
    const GameState* state = GameState::getInstance();
    const std::string problem = windowSizeProblem(state->width, state->height, largest);
    if (problem.empty())
        return;
    std::cout << problem << std::endl;
    glfwTerminate();
    fatalError("Failed to open window");
}

// The line that ends a start without data: every place looked at, in order.
std::string dataFolderNotFoundLine(const std::vector<std::string>& candidates)
{
    std::string line = "No game data found (looked in";
    for (std::size_t i = 0; i < candidates.size(); ++i)
        line += (i == 0 ? " " : ", ") + candidates[i];
    return line + "); set QUORVEL_DATA to the folder that holds Audiofiles/, Meshfiles/, Shaderfiles/ and Texturefiles/";
}

// Quiet: only a failure is printed (what --arena list prints is its list alone).
void locateDataFolder(bool quiet = false)
{
    const char* environment = std::getenv("QUORVEL_DATA");
    std::error_code error;
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const std::vector<std::string> candidates = dataFolderCandidates(environment, executable, QUORVEL_SOURCE_DATA, QUORVEL_BUILD_DIR);
    const std::string found = findDataFolder(candidates);
    if (found.empty())
        fatalError(dataFolderNotFoundLine(candidates));
    if (!quiet && environment && *environment && found != candidates.front())
        std::cout << "data: QUORVEL_DATA folder " << candidates.front() << " holds no game data, using " << found << std::endl;
    else if (!quiet && found != dataFolder())
        std::cout << "data: " << found << std::endl;
    setDataFolder(found);
}

void resizePicture(int width, int height)
{
    // A minimised window has no pixels; the picture waits for a real size.
    if (width <= 0 || height <= 0)
        return;
    GameState* state = GameState::getInstance();
    state->width = width;
    state->height = height;
    glViewport(0, 0, width, height);
    if (!pictureBuilt)
        return;
    shadowMap.resize(width, height);
    postProcessing.resize(width, height);
    Hud::getInstance()->resize(width, height);
}

void followFramebuffer()
{
    // What the window really got: a fullscreen mode or a window manager may differ from the
    // settings. Later sizes come through the callback and are taken up between two frames.
    GameState* state = GameState::getInstance();
    rememberWindowedSize(state->width, state->height);
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    resizePicture(width, height);
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow*, int newWidth, int newHeight) {
        pendingWidth = newWidth;
        pendingHeight = newHeight;
    });
    hadFocus = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
    glfwSetWindowFocusCallback(window, [](GLFWwindow*, int) { focusEventArrived = true; });
}

void pauseOnFocusLoss()
{
    // Leaving the window pauses the game, as P does; coming back waits for P or Space.
    if (!focusEventArrived)
        return;
    focusEventArrived = false;
    const bool focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
    if (hadFocus && !focused)
        InputHandler::getInstance()->pauseGame();
    hadFocus = focused;
}

void takePendingSize()
{
    if (pendingWidth == 0 && pendingHeight == 0)
        return;
    const GameState* state = GameState::getInstance();
    if (pendingWidth != state->width || pendingHeight != state->height)
        resizePicture(pendingWidth, pendingHeight);
    pendingWidth = 0;
    pendingHeight = 0;
}

void saveRequestedScreenshot()
{
    GameState* state = GameState::getInstance();
    if (!state->screenshotRequested)
        return;
    state->screenshotRequested = false;
    savePicturesScreenshot(state->width, state->height, std::time(nullptr));
}

// Without a graphics card the picture is drawn by Mesa's software renderer, by default in one
// drawing thread per core. The game's own thread (the vertex work, the logic, the physics) and the
// display server then take their turns on the same cores, and whenever one of them runs, a drawing
// thread and its share of the frame wait: single frames take half as long again. One drawing thread
// more than there are cores keeps the cores busy while one waits (on two cores: 99th percentile of
// the frame 1.3 to 1.4 medians instead of 1.5 to 1.6, the median about the same). The
// picture is the same to the pixel; a count the player set in LP_NUM_THREADS is kept, and other
// drivers do not read it.
void shareTheCoresWithTheSoftwareRenderer()
{
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores > 0)
        setenv("LP_NUM_THREADS", std::to_string(cores + 1).c_str(), 0);
}

} // namespace

void initGlfw()
{
    shareTheCoresWithTheSoftwareRenderer();
    // The window library's own explanation comes first, so that a failure names its cause.
    glfwSetErrorCallback([](int code, const char* description) {
        std::cout << "glfw: error " << code << ": " << description << std::endl;
    });
    if (!glfwInit())
        fatalError("Failed to init glfw");
    watchGamepadConnections();
    if (GameState::getInstance()->fullscreen)
        glfwWindowHint(GLFW_REFRESH_RATE, 60);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    // The physics debug lines use fixed-function calls, which only this profile keeps.
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
    // The window only ever receives the finished picture and the help overlay, both drawn with
    // the depth test off: the scene's depth lives in the off-screen target. A depth and stencil
    // buffer beside the window's colour would only be cleared every frame, and costs 3.5 MB and a
    // part of each frame's clear in the software renderer.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
}

void openWindow()
{
    GameState* state = GameState::getInstance();
    // What is known before the window exists is checked first: the window library asserts on a
    // negative side and the display server ends the process on a side it cannot hold.
    refuseUndrawableWindowSize(maxWindowSide);
    GLFWmonitor* monitor = state->fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    window = glfwCreateWindow(state->width, state->height, "Quorvel, initializing!", monitor, nullptr);
    if (!window) {
        glfwTerminate();
        fatalError("Failed to open window");
    }
    glfwMakeContextCurrent(window);
}

void initGlew()
{
    glewExperimental = GL_TRUE;
    // The vertex-array and mipmap entry points come straight from the window library, so they
    // are there even where the extension loader would miss them.
    glGenVertexArrays = reinterpret_cast<PFNGLGENVERTEXARRAYSPROC>(glfwGetProcAddress("glGenVertexArrays"));
    glBindVertexArray = reinterpret_cast<PFNGLBINDVERTEXARRAYPROC>(glfwGetProcAddress("glBindVertexArray"));
    glDeleteVertexArrays = reinterpret_cast<PFNGLDELETEVERTEXARRAYSPROC>(glfwGetProcAddress("glDeleteVertexArrays"));
    glGenerateMipmap = reinterpret_cast<PFNGLGENERATEMIPMAPPROC>(glfwGetProcAddress("glGenerateMipmap"));
    const GLenum result = glewInit();
    // GLEW 2.2 cannot tell a GLX context apart when the display lacks it; that is not a failure
    // of the entry points.
    if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY)
        fatalError("Failed to initialize glew");
    while (glGetError() != GL_NO_ERROR) {
        // glewInit can leave an error behind on core-capable drivers; it is not the game's.
    }
    // The context's own limits: every frame draws into textures, renderbuffers and a viewport of
    // the window's size.
    GLint largestTexture = 0;
    GLint largestRenderbuffer = 0;
    GLint largestViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largestRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largestViewport);
    refuseUndrawableWindowSize(std::min({maxWindowSide, largestTexture, largestRenderbuffer, largestViewport[0],
                                         largestViewport[1]}));
    GameState* state = GameState::getInstance();
    glViewport(0, 0, state->width, state->height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

void init()
{
    // Making the window and its OpenGL context is most of start-up and keeps one processor busy:
    // what needs neither starts beside it, on threads of their own.
    startOpeningSoundDevice();
    Scene::getInstance()->preloadTextures();
    initGlfw();
    openWindow();
    initGlew();
    // The controllers' own mappings live with the rest of the data.
    loadGamepadMappings(dataFolder() + "gamecontrollerdb.txt");
    followFramebuffer();
    GameState::getInstance()->running = true;

    GlobalSoundManager::getInstance()->playSound("StartGame");
    Scene::getInstance()->init();
    GameState::getInstance()->dynamicsWorld->setDebugDrawer(&debugDrawer);
    if (!shadowMap.init())
        std::cout << "Building Framebuffer failed!" << std::endl;
    postProcessing.init();
    pictureBuilt = true;

    std::cout << "------FINISHED INITIALIZATION------" << std::endl;
}

void update(double frameTime)
{
    if (network)
        network->receive();
    // A network client runs neither the rules nor the physics: it draws the host's world.
    if (network && network->isClient())
        network->updateClient(frameTime);
    else
        updateWorld(frameTime);
    if (network)
        network->send();
}

void updateWorld(double frameTime)
{
    // Controllers first: their Start button is a command, and they come and go while paused too.
    Gamepads::getInstance()->poll();
    // The menus before the commands: an open menu takes the keys.
    FrontDoor::getInstance()->update();
    GameLogic::getInstance()->update(frameTime);
    GameState* state = GameState::getInstance();
    if (GameLogic::getInstance()->isRoundStanding())
        return;
    fillSteering(frameTime);
    // A replay's steering is what was recorded, whoever filled it then.
    if (session && session->isReplaying())
        session->putRecordedSteering();
    // Bullet answers with the sub-steps the frame time called for, but takes at most maxSubSteps
    // of them: the rest of a long frame is dropped, and so is the damage for it.
    const int subSteps = state->dynamicsWorld->stepSimulation(static_cast<btScalar>(frameTime), maxSubSteps,
                                                              fixedTimeStep);
    GameLogic::getInstance()->addSimulatedTime(std::min(subSteps, maxSubSteps) * static_cast<double>(fixedTimeStep));
    Scene::getInstance()->update(frameTime);
}

void fillSteering(double frameTime)
{
    GameState* state = GameState::getInstance();
    Seats* seats = Seats::getInstance();
    ComputerPlayers* computer = ComputerPlayers::getInstance();
    const Gamepads* gamepads = Gamepads::getInstance();
    const int roundNumber = GameLogic::getInstance()->roundNumber;
    const bool newRound = roundNumber != steeringMemory.roundNumber;
    steeringMemory.roundNumber = roundNumber;

    for (const auto& [name, cube] : state->allPlayers) {
        Controller* controller = cube->controller;
        // A person's hand on the keys takes a computer's seat over in this very frame.
        if (!state->menuShown && isAnySteeringKeyHeld(*controller))
            seats->steeringKeysPressed(name);
        const SeatKind kind = seats->kindOf(name);
        const int seat = seatIndex(name);
        if (seat >= 0) {
            if (newRound || kind != steeringMemory.kinds[seat])
                computer->forget(cube);
            steeringMemory.kinds[seat] = kind;
        }
        if (kind != SeatKind::computer) {
            // A person's keys and controller steer the menu while one is shown.
            controller->steering = state->menuShown
                                       ? Steering{}
                                       : combineSteering(steeringFromKeys(*controller), gamepads->steeringFor(name));
            continue;
        }
        // The computer plays only while its cube is in the round.
        const auto active = state->activePlayers.find(name);
        const bool inRound = active != state->activePlayers.end() && active->second == cube;
        controller->steering = inRound ? computer->steer(cube, frameTime) : Steering{};
        // A person at another machine plays the seat with what arrived from there. The computer
        // above thought for the seat all the same: the frame does the same work whoever joined (so
        // a recorded match replays), and the computer takes over at once when the person leaves.
        if (seat >= 0 && seats->remote[static_cast<std::size_t>(seat)])
            controller->steering = seats->remoteSteering[static_cast<std::size_t>(seat)];
    }
}

void takeSeatKeys()
{
    GameState* state = GameState::getInstance();
    Seats* seats = Seats::getInstance();
    std::set<int> used;
    for (int seat = 0; seat < seatCount; ++seat) {
        SeatKeys keys = defaultSeatKeys[seat];
        const std::string& text = state->seatKeys[seat];
        if (!text.empty() && !parseSeatKeys(text, keys)) {
            std::cout << "settings: keys" << seatNames[seat] << "=" << text
                      << ": expected four different key codes; playing the seat's own keys" << std::endl;
            keys = defaultSeatKeys[seat];
        }
        seats->keys[static_cast<std::size_t>(seat)] = keys;
    }
    // A key on two seats, or on a command, steers nobody well: every seat then plays its own keys.
    for (const SeatKeys& keys : seats->keys) {
        for (const int key : keys) {
            if (!used.insert(key).second || InputHandler::getInstance()->isCommandKey(key)) {
                std::cout << "settings: " << keyName(key) << " is given twice; every seat plays its own keys"
                          << std::endl;
                for (int seat = 0; seat < seatCount; ++seat)
                    seats->keys[static_cast<std::size_t>(seat)] = defaultSeatKeys[seat];
                return;
            }
        }
    }
}

void seatPlayers(const Options& options)
{
    GameState* state = GameState::getInstance();
    SeatKinds kinds;
    std::string problem;
    if (options.seats) {
        kinds = *options.seats;
        // The menus start from the seats the command line chose.
        state->seats = seatsText(kinds);
    } else if (!parseSeats(state->seats, kinds, problem)) {
        std::cout << "config: " << configFilePath() << ": seats=" << state->seats << ": " << problem << "; playing "
                  << defaultSeatsSpec << std::endl;
        parseSeats(defaultSeatsSpec, kinds, problem);
    }
    Seats::getInstance()->seat(kinds);
    takeSeatKeys();

    BotLevel level = BotLevel::normal;
    if (options.botLevel) {
        level = *options.botLevel;
    } else if (!parseBotLevel(state->botLevel, level)) {
        std::cout << "config: " << configFilePath() << ": botLevel=" << state->botLevel
                  << ": expected easy, normal or hard; playing normal" << std::endl;
        level = BotLevel::normal;
    }
    ComputerPlayers::getInstance()->setLevel(level);
}

void setMatchLength(const Options& options)
{
    GameState* state = GameState::getInstance();
    if (options.matchPoints) {
        state->matchPoints = *options.matchPoints;
    } else if (state->matchPoints < 0) {
        std::cout << "config: " << configFilePath() << ": matchPoints=" << state->matchPoints
                  << ": expected 0 (endless) or more points; playing to " << defaultMatchPoints << std::endl;
        state->matchPoints = defaultMatchPoints;
    }
}

void render()
{
    shadowMap.renderDepthPass();
    // The head-up display's coloured, shadowed letters in the full-size pass; the glow's pass
    // gets plain white letters, bright enough to glow.
    Hud::getInstance()->glowPass = false;
    postProcessing.beginScenePass();
    const bool wireframe = GameState::getInstance()->wireframe;
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Every solid of the level is closed and wound counter-clockwise seen from outside, and the
    // fire's sprites and the text face the eye: a triangle facing away is always hidden behind the
    // solid's front, so the scene passes skip it instead of shading it first and covering it later.
    // Wireframe shows every edge, the hidden ones too.
    if (!wireframe)
        glEnable(GL_CULL_FACE);
    Scene::getInstance()->render();
    drawPhysicsDebugLines();
    postProcessing.beginSmallScenePass();
    Hud::getInstance()->glowPass = true;
    Scene::getInstance()->render();
    drawPhysicsDebugLines();
    glDisable(GL_CULL_FACE);
    // The full-screen passes are always filled, whatever the wireframe switch says.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    postProcessing.blurPass();
    postProcessing.blur2Pass();
    postProcessing.compositePass();
    const GameState* state = GameState::getInstance();
    FrontDoor::getInstance()->draw(*Hud::getInstance()->textRenderer, state->width, state->height);
    if (GameState::getInstance()->helpShown)
        Hud::getInstance()->drawHelp();
}

std::string frameRateTitle(double frameTime)
{
    std::ostringstream title;
    title << "Quorvel, FPS: " << 1.0 / frameTime;
    return title.str();
}

FrameClock startFrameClock()
{
    const double now = readClock();
    return FrameClock{now, now};
}

double beginFrame(FrameClock& clock)
{
    // The window is not cleared: the glow's composition covers every pixel of it (and the window
    // has no depth buffer), so a clear would be a write of the whole picture for nothing.
    const double now = readClock();
    const double frameTime = now - clock.lastFrameTime;
    clock.lastFrameTime = now;
    if (now > clock.lastTitleTime + 1.0) {
        glfwSetWindowTitle(window, frameRateTitle(frameTime).c_str());
        clock.lastTitleTime = now;
    }
    // Takes effect from the next clear on.
    glClearColor(0.2f, 0.3f, 0.8f, 0.0f);
    glfwPollEvents();
    return frameTime;
}

bool endFrame()
{
    glfwSwapBuffers(window);
    if (glGetError() == GL_NO_ERROR)
        return false;
    std::cout << "An OpenGl Error has occured!" << std::endl;
    return true;
}

int runGame(const Options& options)
{
    const bool listingArenas = options.arena && *options.arena == listArenaWord;
    locateDataFolder(listingArenas);
    std::string arenaError;
    if (!checkArenaOption(options, arenaError)) {
        std::cout << "quorvel: " << arenaError << std::endl << usageLine << std::endl;
        return 2;
    }
    if (listingArenas) {
        std::cout << arenaListText() << std::flush;
        return 0;
    }
    // A replay that cannot be played is refused before the window opens.
    std::unique_ptr<ReplaySession> ownedSession;
    if (!options.record.empty() || !options.replay.empty() || options.fixedStep) {
        ownedSession = std::make_unique<ReplaySession>(ReplaySettings{options.record, options.replay, options.fixedStep});
        ownedSession->start();
        session = ownedSession.get();
    }
    loadConfig();
    loadSettingsFile(settingsFilePath());
    seatPlayers(options);
    setMatchLength(options);
    // A replay plays where it was recorded.
    if (!session || !session->isReplaying())
        chooseArena(options);
    if (session)
        session->beforeInit();
    // A match over the network is set up (or refused, with its line and status) before the window
    // opens; the level is loaded first, since host and clients must play the same one.
    std::unique_ptr<NetSession> ownedNetwork;
    if (options.host || options.join) {
        ownedNetwork = std::make_unique<NetSession>(NetSettings{options.host, options.hostPort, options.join, !options.record.empty()});
        const int refused = ownedNetwork->start(levelDigest(*MeshStorage::getInstance()));
        if (refused != 0)
            return refused;
        network = ownedNetwork.get();
    }
    GameState* state = GameState::getInstance();
    FrameClock frameClock = startFrameClock();
    init();
    if (session)
        session->afterInit();
    FrontDoor* menus = FrontDoor::getInstance();
    menus->interactive = isStartedForPlay(options);
    if (menus->interactive)
        menus->openTitle();

    long long framesDone = 0;
    bool screenshotTaken = false;
    while (state->running && !glfwWindowShouldClose(window) && !(session && session->isReplayOver())) {
        if (session)
            session->beginFrame();
        const double frameTime = beginFrame(frameClock);
        takePendingSize();
        // A run of a fixed number of frames is a script's: it must not depend on which window
        // of a shared display holds the focus. Nor may a recorded or replayed match, whose only
        // inputs are the recorded ones.
        if (options.frames <= 0 && !session && !state->menuShown && !(network && network->isClient()))
            pauseOnFocusLoss();
        update(frameTime);

        ++framesDone;
        // A client whose host is gone ends at once when a script runs it; a player leaves with Escape.
        const bool hostGone = network && network->isHostGone() && options.frames > 0;
        const bool lastFrame = (options.frames > 0 && framesDone >= options.frames) || !state->running ||
                               glfwWindowShouldClose(window) || (session && session->isReplayOver()) || hostGone;
        // The world is checked before drawing, which must not change it.
        if (session && !session->endFrame())
            break;
        render();
        saveRequestedScreenshot();

        if (lastFrame && !options.screenshot.empty()) {
            // Read before the swap: the back buffer is the frame about to be shown.
            screenshotTaken = saveScreenshot(options.screenshot, state->width, state->height);
        }
        endFrame();
        if ((options.frames > 0 && framesDone >= options.frames) || hostGone)
            glfwSetWindowShouldClose(window, GLFW_TRUE);
    }

    if (network) {
        network->close();
        network = nullptr;
    }
    glfwTerminate();
    GlobalSoundManager::getInstance()->close();
    if (screenshotTaken)
        std::cout << "Screenshot saved to " << options.screenshot << std::endl;
    int status = 0;
    if (session) {
        status = session->finish();
        session = nullptr;
    }
    std::cout << "Bye, see you around!" << std::endl;
    return status;
}
