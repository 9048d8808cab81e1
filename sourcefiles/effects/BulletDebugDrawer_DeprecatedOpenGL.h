// The physics debug lines: Bullet's wireframes and bounding boxes drawn with fixed-function GL.
#pragma once

#include <LinearMath/btIDebugDraw.h>
#include <glm/glm.hpp>

// Bullet's debug drawer for debug mode. Every line Bullet produces ends in the three-argument
// drawLine, drawn in immediate mode with the camera's matrices; needs the compatibility
// profile. Holds no GL objects. One file-level object of the start-up code.
class BulletDebugDrawer_DeprecatedOpenGL : public btIDebugDraw {
public:
    ~BulletDebugDrawer_DeprecatedOpenGL() override;

    // Leaves any shader program (program 0 afterwards) and loads view and projection into the
    // fixed-function matrices; the projection stays the current matrix mode.
    void setMatrices(glm::mat4 view, glm::mat4 projection);

    // One line in world space, in Bullet's colour.
    using btIDebugDraw::drawLine;  // the two-colour form stays Bullet's, ending here
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;

    // Contact points, warnings and 3D text are not shown.
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;

    void setDebugMode(int debugMode) override;  // stored only
    int getDebugMode() const override;          // always wireframes and bounding boxes (3)

    int debugDrawMode = 0;  // last value given to setDebugMode; read by nothing
};
