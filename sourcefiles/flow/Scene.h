// The level on screen: owns the camera, the cel-shading shaders, the textures and every scene
// object, builds them in a fixed order and drives them every frame.
#pragma once

#include "AssetLoader.h"
#include "Gl.h"

#include <map>
#include <string>
#include <vector>

class Camera;
class Controller;
class FlameThrower;
class MeshStorage;
class SceneObject;

// Created by start-up before the window (to start decoding its textures), initialised once after
// the sound manager, never destroyed; owns its
// objects, the camera and the textures for the whole run. Children are listed after their
// parents, the beam after its laser, so within a frame a child always follows a parent that has
// already moved. The flame thrower is in no list and comes last in every pass. Only the taken
// seats get a cube.
class Scene {
public:
    static Scene* getInstance();

    // Shaders, textures, meshes, camera, the whole level, then the head-up display.
    void init();
    // The texture loaded from fileName; the one of "warning.jpg" for a name never loaded.
    GLuint getTexture(const std::string& fileName);

    // per frame and per round
    // Pending objects join the list, then the camera, every object and the flame thrower move.
    void update(double frameTime);
    // The same for a world whose cubes are placed from elsewhere (a network client draws the
    // host's): the camera and every object but the cubes, whose own update would run the rules.
    void updateScenery(double frameTime);
    // Every object (only the visible ones while culling is on), the flame thrower, the head-up display.
    void render();
    // The shadow pass: the same objects as the last render, then the flame thrower.
    void renderDepth();
    // A new round: every object, then the flame thrower.
    void reset();

    // view-frustum culling
    // Rebuilds frustumPlanes from the camera and visibleObjects from objects.
    void cull();
    // False when the sphere lies entirely outside one of the six planes (touching from outside
    // counts as outside).
    bool sphereInFrustum(float x, float y, float z, float radius) const;

    // level building
    // Starts decoding the images start-up loads (loadTextures' and then the flame's and the
    // letters') on a thread of their own, so that they are ready when asked for; needs no OpenGL
    // context (TexturePreload.h).
    void preloadTextures() const;
    void loadShaders();
    void loadTextures();
    void createObjects();
    SceneObject* createStaticObject(std::string meshName, std::string textureName);
    void createCube(std::string name, Controller* controller);
    SceneObject* createChild(std::string meshName, std::string textureName, SceneObject* parent);
    void createLaser(int index);
    void createFlameThrower();
    // The arena's pieces (those every arena has, then its own), remembered in levelObjects.
    void createPieces();
    // The laser with its beam (remembered in levelObjects) and the flame thrower.
    void createTraps();
    // Another arena is played: the old pieces and traps leave the lists and the physics world and
    // are freed, the new ones are built from the mesh storage now in use, and every cube takes its
    // start place there (at its next reset). Counts GameState::levelBuild.
    void rebuildLevel();
    // After the seats were taken anew (the title menu, between matches): a cube for each taken
    // seat that has none, and the cube of each seat that became empty removed with its ornaments.
    void seatCubes();

    std::vector<SceneObject*> objects;         // updated, drawn and reset, in this order; owned
    std::vector<SceneObject*> visibleObjects;  // objects that passed the last culling pass
    Camera* camera = nullptr;                  // owned; made by createObjects
    AssetLoader loader;
    MeshStorage* meshStorage = nullptr;        // the game's mesh storage
    GLuint vertexShader = 0;                   // "celShadingWithContours.vert"
    GLuint fragmentShader = 0;                 // "celShadingWithContours.frag"
    std::vector<std::string> textureNames;     // the 2D textures, in loading order
    std::map<std::string, GLuint> textures;    // file name -> texture, the 1D ramp included; owned
    std::vector<SceneObject*> pendingObjects;  // created, joining objects at the next update
    float frustumPlanes[6][4] = {};            // right, left, bottom, top, far, near: a, b, c (unit), d
    FlameThrower* flameThrower = nullptr;      // owned; outside the lists, handled after them
    std::vector<SceneObject*> levelObjects;    // the arena's pieces, the laser and its beam (in objects or pending)

private:
    Scene() = default;
    // Takes the objects out of objects, pendingObjects and visibleObjects; freeing them is the caller's.
    void leaveLists(const std::vector<SceneObject*>& gone);
};
