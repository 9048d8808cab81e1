// The traps in the real level: the flame thrower's and the laser's cycles on the round clock,
// damage only while armed, bodies that cubes pass through, and the emitter that blocks them.
#include "PlayWorld.h"

#include "Cube.h"
#include "FlameThrower.h"
#include "GameLogic.h"
#include "GameState.h"
#include "Laser.h"
#include "Laserbeam.h"
#include "ParticleSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using playworld::PlayWorld;

// Where the level puts the traps (see tools/make_level.py): the flame column stands on the
// ground at (9.5, -1.9) in x and z, the beam runs along +x at y 0.6, z 5.5 from the emitter at
// x -12.5 to x 1.6.
constexpr float restingY = 0.605f;   // a cube's centre when it stands on the ground
constexpr float flameX = 9.5f;
constexpr float flameZ = -1.9f;
constexpr float beamZ = 5.5f;
constexpr float emitterX = -12.5f;

class TrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.startRound();
    }

    PlayWorld& world = PlayWorld::get();
};

// Round times (frames of a quarter second, exact in binary) at which a trap changed state.
struct Switch {
    double roundTime;
    bool on;
};

// From a new round: the flame lights at 8 s (the first frame after 8) and then alternates every
// 3 s from the frame it switched; the beam comes on after 5 s and stays on for 3. "Fire" and
// "Lazer" play exactly when their trap comes on.
TEST_F(TrapTest, CyclesStartFromTheNewRound)
{
    constexpr double dt = 0.25;
    FlameThrower* flame = world.flameThrower();
    Laserbeam* beam = world.beam();
    ASSERT_FALSE(flame->active);
    ASSERT_FALSE(beam->active);
    std::vector<Switch> flameSwitches;
    std::vector<Switch> beamSwitches;
    bool flameWas = flame->active;
    bool beamWas = beam->active;
    while (GameLogic::getInstance()->getRoundTime() < 18.0) {
        world.silence();
        world.frame(dt);
        const double now = GameLogic::getInstance()->getRoundTime();
        SCOPED_TRACE("round time " + std::to_string(now));
        EXPECT_EQ(flame->particles->active, flame->active);
        EXPECT_EQ(world.laser()->beamOn, beam->active);
        const bool flameLit = flame->active && !flameWas;
        const bool beamLit = beam->active && !beamWas;
        EXPECT_EQ(world.playingInGroup("Fire"), flameLit ? 1 : 0);
        EXPECT_EQ(world.playingInGroup("Lazer"), beamLit ? 1 : 0);
        if (flame->active != flameWas)
            flameSwitches.push_back({now, flame->active});
        if (beam->active != beamWas)
            beamSwitches.push_back({now, beam->active});
        flameWas = flame->active;
        beamWas = beam->active;
    }
    const std::vector<Switch> expectedFlame = {{8.25, true}, {11.5, false}, {14.75, true}, {18.0, false}};
    const std::vector<Switch> expectedBeam = {{5.25, true}, {8.5, false}, {13.75, true}, {17.0, false}};
    ASSERT_EQ(flameSwitches.size(), expectedFlame.size());
    ASSERT_EQ(beamSwitches.size(), expectedBeam.size());
    for (std::size_t i = 0; i < expectedFlame.size(); ++i) {
        EXPECT_DOUBLE_EQ(flameSwitches[i].roundTime, expectedFlame[i].roundTime) << "flame switch " << i;
        EXPECT_EQ(flameSwitches[i].on, expectedFlame[i].on) << "flame switch " << i;
    }
    for (std::size_t i = 0; i < expectedBeam.size(); ++i) {
        EXPECT_DOUBLE_EQ(beamSwitches[i].roundTime, expectedBeam[i].roundTime) << "beam switch " << i;
        EXPECT_EQ(beamSwitches[i].on, expectedBeam[i].on) << "beam switch " << i;
    }
}

// A new round in the middle of a burn puts the flame out at once and restarts both clocks from
// the reset; the beam stays on (and drawn) until the laser's next update.
TEST_F(TrapTest, ResetRestartsTheClocks)
{
    constexpr double dt = 0.25;
    world.runUntilRoundTime(9.0, dt);
    ASSERT_TRUE(world.flameThrower()->active);
    ASSERT_FALSE(world.beam()->active);
    world.runUntilRoundTime(14.0, dt);
    ASSERT_TRUE(world.beam()->active);

    GameLogic::getInstance()->resetGame();
    EXPECT_FALSE(world.flameThrower()->active);
    EXPECT_FALSE(world.flameThrower()->particles->active);
    EXPECT_FALSE(world.laser()->beamOn);
    EXPECT_TRUE(world.beam()->active) << "the beam follows its laser at the next update";
    world.frame(dt);
    EXPECT_FALSE(world.beam()->active);

    world.runUntilRoundTime(5.0, dt);
    EXPECT_FALSE(world.beam()->active);
    world.frame(dt);
    EXPECT_TRUE(world.beam()->active);
    world.runUntilRoundTime(8.0, dt);
    EXPECT_FALSE(world.flameThrower()->active);
    world.frame(dt);
    EXPECT_TRUE(world.flameThrower()->active);
}

// Steps the game in frames of dt until the round time passes `until`, with the cubes placed in
// the trap at round time `placeAt`. Every frame, each cube must lose exactly 0.5 x the time the
// previous frame's physics step simulated (whole sub-steps of 1/60 s, so 3 or 4 of them for a
// frame of 1/16 s) when the trap was armed at the contact processing (that is, after the previous
// frame) and the cube had touched it in that step; otherwise nothing.
void expectDamageOnlyWhileArmed(PlayWorld& world, const std::function<bool()>& armed,
                                const std::vector<Cube*>& cubes, const std::vector<glm::vec3>& places,
                                double placeAt, double until, double dt)
{
    std::vector<float> expected(cubes.size(), 1.0f);
    bool placed = false;
    bool touchedInLastStep = false;
    int damagedFrames = 0;
    while (GameLogic::getInstance()->getRoundTime() < until) {
        if (!placed && GameLogic::getInstance()->getRoundTime() >= placeAt) {
            for (std::size_t i = 0; i < cubes.size(); ++i)
                world.place(cubes[i], places[i].x, places[i].y, places[i].z);
            placed = true;
        }
        const bool hurts = armed() && touchedInLastStep;
        const double contactTime = world.lastStepTime;
        world.frame(dt);
        if (hurts)
            ++damagedFrames;
        SCOPED_TRACE("round time " + std::to_string(GameLogic::getInstance()->getRoundTime()));
        for (std::size_t i = 0; i < cubes.size(); ++i) {
            if (hurts)
                expected[i] -= 0.5f * static_cast<float>(contactTime);
            ASSERT_NEAR(cubes[i]->health, expected[i], 1e-5f) << cubes[i]->name;
        }
        touchedInLastStep = placed;
    }
    EXPECT_GT(damagedFrames, 0) << "the trap never hurt";
}

// Standing in the flame column costs nothing while the flame is off and 0.5 per second while it
// burns.
TEST_F(TrapTest, FlameHurtsOnlyWhileBurning)
{
    FlameThrower* flame = world.flameThrower();
    expectDamageOnlyWhileArmed(world, [flame] { return flame->active; }, {world.cube("Red")},
                               {{flameX, restingY, flameZ}}, 0.0, 9.0, 1.0 / 16.0);
}

// Two cubes in the beam at once each lose 0.5 per second (each contact handled once per frame),
// from the beam coming on to its going off, and nothing during the pause between.
TEST_F(TrapTest, BeamHurtsEveryCubeInItOnlyWhileOn)
{
    Laserbeam* beam = world.beam();
    expectDamageOnlyWhileArmed(world, [beam] { return beam->active; }, {world.cube("Blue"), world.cube("Green")},
                               {{-8.0f, restingY, beamZ}, {-4.0f, restingY, beamZ}}, 6.5, 12.0, 1.0 / 16.0);
    EXPECT_GT(world.cube("Blue")->health, 0.0f);
}

// A cube driven through a trap is never pushed back or aside: the trap's body only reports the
// contact. (The cube is hurt on the way, which shows it did touch the armed trap.)
TEST_F(TrapTest, CubesDriveThroughTraps)
{
    const struct {
        const char* trap;
        double armedAt;       // round time by which the trap is on
        const char* cube;
        glm::vec3 from;
        int key;              // held to drive the cube
        glm::vec3 axis;       // the direction of travel
        float beyond;         // the cube has passed the trap when its centre is this far along axis
    } cases[] = {
        {"beam", 5.5, "Green", {-6.0f, restingY, 3.0f}, GLFW_KEY_DOWN, {0, 0, 1}, 7.0f},
        {"flame", 8.5, "Red", {6.5f, restingY, flameZ}, GLFW_KEY_L, {1, 0, 0}, 11.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        world.startRound();
        world.runUntilRoundTime(c.armedAt, 0.25);
        Cube* cube = world.cube(c.cube);
        world.place(cube, c.from.x, c.from.y, c.from.z);
        world.keyboard.press(c.key);
        int frames = 0;
        while (glm::dot(world.position(cube), c.axis) < c.beyond && frames < 120) {
            world.frame();
            ++frames;
            const glm::vec3 v = world.velocity(cube);
            ASSERT_GT(glm::dot(v, c.axis), 0.0f) << "pushed back after " << frames << " frames";
            const glm::vec3 sideways = v - glm::dot(v, c.axis) * c.axis;
            ASSERT_LT(std::abs(sideways.x) + std::abs(sideways.z), 1.0f) << "pushed aside after " << frames << " frames";
        }
        EXPECT_GE(glm::dot(world.position(cube), c.axis), c.beyond) << "stuck in the trap";
        EXPECT_LT(cube->health, 1.0f) << "never touched the armed trap";
        world.keyboard.releaseAll();
    }
}

// The laser's emitter is a small solid box: a cube driven head-on at it stops there, unhurt, and
// the emitter is never counted as a trap.
TEST_F(TrapTest, EmitterBlocksCubes)
{
    Laser* laser = world.laser();
    EXPECT_EQ(laser->getType(), typeStatic);
    Cube* blue = world.cube("Blue");
    world.place(blue, emitterX + 3.0f, restingY, beamZ);
    world.keyboard.press(GLFW_KEY_A);  // towards -x, along the (still dark) beam at the emitter
    bool touched = false;
    float nearest = emitterX + 3.0f;
    for (int i = 0; i < 90; ++i) {  // 1.5 s, while the beam is still off
        world.frame();
        touched = touched || world.touching(blue, laser);
        nearest = std::min(nearest, world.position(blue).x);
    }
    ASSERT_FALSE(world.beam()->active);
    EXPECT_TRUE(touched);
    // The emitter's face is 0.1 from its centre and the cube's half edge 0.605; the impact may
    // sink in a little, passing would take the centre beyond the emitter.
    EXPECT_GT(nearest, emitterX + 0.1f + 0.605f - 0.15f);
    EXPECT_GT(world.position(blue).x, emitterX + 0.1f + 0.605f - 0.15f);
    EXPECT_FLOAT_EQ(blue->health, 1.0f);
}

} // namespace
