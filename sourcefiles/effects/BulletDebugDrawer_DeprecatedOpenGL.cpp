// The physics debug lines in immediate-mode OpenGL.
#include "BulletDebugDrawer_DeprecatedOpenGL.h"

#include "Gl.h"

#include <glm/gtc/type_ptr.hpp>

BulletDebugDrawer_DeprecatedOpenGL::~BulletDebugDrawer_DeprecatedOpenGL() = default;

void BulletDebugDrawer_DeprecatedOpenGL::setMatrices(glm::mat4 view, glm::mat4 projection)
{
    // Without unbinding the program, an active shader would ignore the fixed-function matrices
    // that the immediate-mode lines rely on.
    glUseProgram(0);
    // Bullet hands over world-space lines, so the view alone is the modelview matrix.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(glm::value_ptr(view));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(projection));
}

void BulletDebugDrawer_DeprecatedOpenGL::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    // The current colour is set before glBegin, so both vertices of the line take it.
    glColor3f(color.x(), color.y(), color.z());
    // Each line is its own begin/end pair, so a frame issues one pair per line Bullet reports.
    glBegin(GL_LINES);
    glVertex3f(from.x(), from.y(), from.z());
    glVertex3f(to.x(), to.y(), to.z());
    glEnd();
}

void BulletDebugDrawer_DeprecatedOpenGL::drawContactPoint(const btVector3&, const btVector3&, btScalar, int,
                                                          const btVector3&)
{
}

void BulletDebugDrawer_DeprecatedOpenGL::reportErrorWarning(const char*)
{
}

void BulletDebugDrawer_DeprecatedOpenGL::draw3dText(const btVector3&, const char*)
{
}

void BulletDebugDrawer_DeprecatedOpenGL::setDebugMode(int debugMode)
{
    debugDrawMode = debugMode;
}

int BulletDebugDrawer_DeprecatedOpenGL::getDebugMode() const
{
    // Bullet reads this mask to choose what to draw, so the value stored by setDebugMode has no
    // effect on the output.
    return DBG_DrawWireframe | DBG_DrawAabb;
}
