// The eye on the level: frames the cubes still in the round, or flies freely in debug mode.
#include "Camera.h"

#include "Cube.h"
#include "GameState.h"
#include "Platform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);
constexpr float nearPlane = 0.1f;
constexpr float farPlane = 100.0f;
constexpr float frontLimit = 28.0f;    // the eye stays this far in front (+z) of the frontmost cube
constexpr float closestDistance = 4.0f; // added to the cubes' spread to keep them all in view
constexpr float maxTurn = 1.0f;         // radians per frame, positive direction only
constexpr float quarterTurn = 1.57f;    // as the free camera has always used it, not pi / 2

} // namespace

Camera::Camera()
{
    view = glm::lookAt(basePosition, glm::vec3(0.0f), worldUp);
}

void Camera::update(double frameTime)
{
    if (GameState::getInstance()->debugMode)
        freeFly(frameTime);
    else
        followCubes();
}

glm::mat4 Camera::getView() const
{
    return view;
}

glm::mat4 Camera::getProjection() const
{
    return projection;
}

void Camera::updateProjection()
{
    const GameState* state = GameState::getInstance();
    projection = glm::perspective(glm::radians(fieldOfView), static_cast<float>(state->width) / static_cast<float>(state->height),
                                  nearPlane, farPlane);
}

void Camera::followCubes()
{
    // Read in place: copying the map would allocate every frame.
    const std::map<std::string, Cube*>& players = GameState::getInstance()->activePlayers;
    if (!players.empty()) {
        boundsMin = glm::vec3(1000.0f);
        boundsMax = glm::vec3(-1000.0f);
        for (const auto& entry : players) {
            const btVector3& origin = entry.second->getRigidBody()->getWorldTransform().getOrigin();
            glm::vec3 at(origin.x(), origin.y(), origin.z());
            // Following a falling cube down would tip the level out of the top of the picture
            // and shrink every other cube for the seconds of its fall.
            if (at.y >= offLevelHeight) {
                lastOnLevel[entry.second] = at;
            } else {
                const auto remembered = lastOnLevel.find(entry.second);
                if (remembered != lastOnLevel.end())
                    at = remembered->second;
            }
            boundsMin = glm::min(boundsMin, at);
            boundsMax = glm::max(boundsMax, at);
        }
    }

    const glm::vec3 centre = (boundsMin + boundsMax) / 2.0f;
    const float distance = glm::length(centre - basePosition);
    const float extent = glm::length(boundsMax - boundsMin);
    const float travel = std::min(distance - (extent + closestDistance), frontLimit - boundsMin.z);

    updateProjection();
    // With the cubes' centre exactly at the resting eye there is no direction to travel in
    // (and nothing to look at from there): keep the resting view rather than fill it with NaN.
    if (distance < 1e-6f) {
        position = basePosition;
        view = glm::lookAt(basePosition, glm::vec3(0.0f), worldUp);
        return;
    }
    position = basePosition + glm::normalize(centre - basePosition) * travel;
    view = glm::lookAt(position, centre, worldUp);
}

void Camera::freeFly(double frameTime)
{
    const GameState* state = GameState::getInstance();
    double cursorX = 0.0;
    double cursorY = 0.0;
    glfwGetCursorPos(window, &cursorX, &cursorY);
    const int centreX = state->width / 2;
    const int centreY = state->height / 2;
    glfwSetCursorPos(window, centreX, centreY);

    if (glfwGetWindowAttrib(window, GLFW_FOCUSED)) {
        // Capped in the positive direction only: a sudden move left turns by at most 1 radian,
        // the same move right by all of it.
        horizontalAngle += std::min(mouseSpeed * 0.01f * static_cast<float>(centreX - cursorX), maxTurn);
        verticalAngle += std::min(mouseSpeed * 0.01f * static_cast<float>(centreY - cursorY), maxTurn);
    }

    const glm::vec3 direction(std::cos(verticalAngle) * std::sin(horizontalAngle), std::sin(verticalAngle),
                              std::cos(verticalAngle) * std::cos(horizontalAngle));
    const glm::vec3 right(std::sin(horizontalAngle - quarterTurn), 0.0f, std::cos(horizontalAngle - quarterTurn));
    const glm::vec3 up = glm::cross(right, direction);

    const float step = static_cast<float>(frameTime) * speed;
    if (readKey(GLFW_KEY_UP) == GLFW_PRESS)
        position += direction * step;
    if (readKey(GLFW_KEY_DOWN) == GLFW_PRESS)
        position -= direction * step;
    if (readKey(GLFW_KEY_LEFT) == GLFW_PRESS)
        position -= right * step;
    if (readKey(GLFW_KEY_RIGHT) == GLFW_PRESS)
        position += right * step;

    updateProjection();
    view = glm::lookAt(position, position + direction, up);
}
