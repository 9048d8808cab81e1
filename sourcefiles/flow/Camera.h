// The eye on the level: frames the cubes still in the round, or flies freely in debug mode.
#pragma once

#include <glm/glm.hpp>

#include <map>

class Cube;

// Created by the scene before any object and updated once per frame (not while paused) before
// the objects, so they all read this frame's matrices. Owns nothing.
class Camera {
public:
    // The resting view: from basePosition towards the origin.
    Camera();

    // followCubes(), or freeFly() in debug mode. frameTime in seconds.
    void update(double frameTime);
    glm::mat4 getView() const;
    glm::mat4 getProjection() const;

    // Slides from basePosition towards the middle of the active cubes: closer when they bunch,
    // further back when they spread, never past z = 28 - the frontmost cube's z. A cube that has
    // dropped below the level (centre under offLevelHeight) counts where it last was on the level,
    // so the picture stays on the level and the falling cube leaves it.
    void followCubes();
    // Mouse turns (at most +1 radian per frame in the positive direction), arrow keys move.
    void freeFly(double frameTime);

    glm::mat4 view = glm::mat4(1.0f);
    glm::mat4 projection = glm::mat4(1.0f);  // set by the first update
    glm::vec3 position = glm::vec3(4.0f, 8.0f, 34.0f);
    glm::vec3 basePosition = glm::vec3(4.0f, 8.0f, 34.0f);  // resting eye of the automatic camera
    float horizontalAngle = 3.14f;   // radians; yaw of the free camera
    float verticalAngle = -0.34f;    // radians; pitch of the free camera
    float fieldOfView = 45.0f;       // degrees, vertical
    float speed = 10.0f;             // units per second of the free camera
    float mouseSpeed = 0.5f;         // the turn per pixel is mouseSpeed * 0.01 radians
    glm::vec3 boundsMin = glm::vec3(0.0f);  // box around the active cubes, from the last followCubes
    glm::vec3 boundsMax = glm::vec3(0.0f);
    // The ground's top is at y = 0 and a cube on it has its centre at 0.605: a centre below this
    // is beside the level, on the way down.
    float offLevelHeight = -1.0f;
    std::map<const Cube*, glm::vec3> lastOnLevel;  // each cube's centre when last above offLevelHeight

private:
    void updateProjection();
};
