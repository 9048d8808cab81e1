// The level on screen: building it, and the per-frame and per-round passes over its objects.
#include "Scene.h"

#include "ArenaPlay.h"
#include "Camera.h"
#include "ChildSceneObject.h"
#include "Cube.h"
#include "FlameThrower.h"
#include "GameState.h"
#include "Hud.h"
#include "Laser.h"
#include "Laserbeam.h"
#include "ParticleSystem.h"
#include "MeshStorage.h"
#include "Seats.h"
#include "StaticSceneObject.h"
#include "TextRenderer.h"
#include "TexturePreload.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <utility>

namespace {

// The 2D textures of the level and the cubes, in loading order.
const char* const sceneTextures[] = {"Blue.jpg",  "Red.jpg",     "Green.jpg",     "Yellow.jpg",       "concrete.jpg",
                                     "bricks.jpg", "warning.jpg", "laserbeam.jpg", "blockWarning.jpg", "cow.jpg"};
// Loaded as a 1D texture and keyed by this name in textures, so every object finds it through
// getTexture.
const char* const rampTexture = "1Dtexture.png";   // the cel-shading ramp, on every object
const char* const fallbackTexture = "warning.jpg"; // stands in for a texture never loaded

// The pieces every arena has, in the order they are built, with their textures.
const std::pair<const char*, const char*> levelPieces[] = {
    {"Ground", "concrete.jpg"},
    {"Platform", "blockWarning.jpg"},
    {"Platform2", "blockWarning.jpg"},
    {"Wall", "bricks.jpg"},
};

// One player's cube: its name (mesh and texture) and its steering keys.
// A seat's cube with the seat's keys.
Controller* seatController(int seat)
{
    // Indexed by seat number, so seat must be within the seat range; the four keys are handed to
    // the Controller in the order they are stored.
    const SeatKeys& keys = Seats::getInstance()->keys[static_cast<std::size_t>(seat)];
    return new Controller(keys[0], keys[1], keys[2], keys[3]);
}

} // namespace

Scene* Scene::getInstance()
{
    static Scene* instance = new Scene();
    return instance;
}

void Scene::init()
{
    loadShaders();
    loadTextures();
    createObjects();
    Hud::getInstance()->init();
}

GLuint Scene::getTexture(const std::string& fileName)
{
    // Lookup by file name. An unknown name gets the fallback texture, and if the fallback was
    // never loaded either, the result is 0, the GL default texture.
    auto found = textures.find(fileName);
    if (found == textures.end())
        found = textures.find(fallbackTexture);
    return found == textures.end() ? 0 : found->second;
}

void Scene::loadShaders()
{
    vertexShader = loader.loadShader(GL_VERTEX_SHADER, "celShadingWithContours.vert");
    fragmentShader = loader.loadShader(GL_FRAGMENT_SHADER, "celShadingWithContours.frag");
}

void Scene::preloadTextures() const
{
    std::vector<TextureRequest> requests;
    // The 2D textures go first in sceneTextures order, then the ramp, which alone is flagged
    // false.
    for (const char* name : sceneTextures)
        requests.push_back({loader.textureFolder + name, true});
    requests.push_back({loader.textureFolder + rampTexture, false});
    // Then the objects' own: the flame thrower's fire, and the head-up display's letters last.
    requests.push_back({loader.textureFolder + ParticleSystem::textureFile, true});
    requests.push_back({loader.textureFolder + TextRenderer::textureFile, true});
    startTexturePreload(std::move(requests), texturesDecoded());
}

void Scene::loadTextures()
{
    // Each 2D texture is keyed by its bare file name, which is what createCube builds from a cube
    // name plus ".jpg".
    textureNames.assign(std::begin(sceneTextures), std::end(sceneTextures));
    for (const std::string& name : textureNames) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        loader.loadTexture2D(texture, name);
        textures[name] = texture;
    }
    GLuint ramp = 0;
    glGenTextures(1, &ramp);
    loader.loadTexture1D(ramp, rampTexture);
    textures[rampTexture] = ramp;
}

void Scene::createObjects()
{
    meshStorage = MeshStorage::getInstance();
    // The camera must exist before any object, because every object is built with a pointer to it.
    camera = new Camera();
    std::cout << "------CREATING  OBJECTS------" << std::endl;

    createPieces();
    // The cubes' bodies must enter the world before any trap's: the contact handling expects a
    // cube as the first body of every cube-trap contact.
    // An empty seat has no cube (nor ornaments): nothing of it is drawn, simulated or scored.
    for (int seat = 0; seat < seatCount; ++seat) {
        // Seats are walked in seat order, so the cubes join the world in that order; createTraps
        // follows only after every taken seat has its cube.
        if (Seats::getInstance()->isTaken(seatNames[seat]))
            createCube(seatNames[seat], seatController(seat));
    }
    createTraps();
}

void Scene::createPieces()
{
    // Fixed pieces come first, then the current arena's own pieces; all of them are recorded in
    // levelObjects so rebuildLevel can remove them.
    for (const auto& [mesh, texture] : levelPieces)
        levelObjects.push_back(createStaticObject(mesh, texture));
    for (const ArenaPiece& piece : ArenaPlay::getInstance()->arena.pieces)
        levelObjects.push_back(createStaticObject(piece.mesh, piece.texture));
}

void Scene::createTraps()
{
    createLaser(1);
    createFlameThrower();
}

void Scene::rebuildLevel()
{
    // Works on a copy, so levelObjects stays intact until every object has left the lists and been
    // deleted.
    std::vector<SceneObject*> gone = levelObjects;
    leaveLists(gone);
    // The beam before its laser, which it points to.
    for (auto object = gone.rbegin(); object != gone.rend(); ++object)
        delete *object;
    // The flame thrower is in none of the lists, so it is freed here by itself.
    delete flameThrower;
    flameThrower = nullptr;
    levelObjects.clear();

    meshStorage = MeshStorage::getInstance();
    // Built after the cubes, as on the first build.
    createPieces();
    createTraps();
    // Each cube's start is taken from its mesh in the newly fetched storage, so cubes begin the
    // next round where the new arena puts them.
    for (const auto& [name, cube] : GameState::getInstance()->allPlayers)
        cube->setStart(meshStorage->getMesh(name).modelMatrix);
    ++GameState::getInstance()->levelBuild;
}

SceneObject* Scene::createStaticObject(std::string meshName, std::string textureName)
{
    std::cout << meshName << std::endl;
    auto* object = new StaticSceneObject(camera, vertexShader, fragmentShader, meshStorage->getMesh(meshName),
                                         getTexture(textureName), getTexture(rampTexture));
    object->init();
    // Waits in pendingObjects and joins objects at the start of the next update, so it is neither
    // updated nor drawn before then.
    pendingObjects.push_back(object);
    return object;
}

void Scene::createCube(std::string name, Controller* controller)
{
    std::cout << name << std::endl;
    auto* cube = new Cube(controller, camera, vertexShader, fragmentShader, meshStorage->getMesh(name),
                          getTexture(name + ".jpg"), getTexture(rampTexture), name);
    cube->init();
    // The cube goes straight into objects, while its cylinder and cow wait in pendingObjects. The
    // cylinder is added before the cow, so a later scan finds a parent before its child.
    objects.push_back(cube);
    SceneObject* cylinder = createChild("Cylinder", "concrete.jpg", cube);
    createChild("Cow", "cow.jpg", cylinder);
}

SceneObject* Scene::createChild(std::string meshName, std::string textureName, SceneObject* parent)
{
    auto* child = new ChildSceneObject(camera, vertexShader, fragmentShader, meshStorage->getMesh(meshName),
                                       getTexture(textureName), getTexture(rampTexture), parent);
    child->init();
    pendingObjects.push_back(child);
    return child;
}

void Scene::createLaser(int index)
{
    char laserName[32];
    char beamName[32];
    // The index picks the mesh names, so index 1 gives "Laser1" and "Laserbeam1".
    std::snprintf(laserName, sizeof laserName, "Laser%d", index);
    std::snprintf(beamName, sizeof beamName, "Laserbeam%d", index);
    std::cout << laserName << std::endl;

    const GLuint laserTexture = getTexture("warning.jpg");
    const GLuint beamTexture = getTexture("laserbeam.jpg");
    const GLuint ramp = getTexture(rampTexture);
    auto* laser = new Laser(camera, vertexShader, fragmentShader, meshStorage->getMesh(laserName), laserTexture, ramp);
    auto* beam =
        new Laserbeam(camera, vertexShader, fragmentShader, meshStorage->getMesh(beamName), beamTexture, ramp, laser);
    // The beam's body enters the world before the laser's.
    beam->init();
    pendingObjects.push_back(beam);
    // Laser before beam in levelObjects, which lets rebuildLevel's reverse walk delete the beam
    // first.
    levelObjects.push_back(laser);
    levelObjects.push_back(beam);
    laser->setBeam(beam);
    laser->init();
    // The laser goes straight into objects, while its beam waits in pendingObjects.
    objects.push_back(laser);
}

void Scene::createFlameThrower()
{
    std::cout << "FlameThrower" << std::endl;
    flameThrower = new FlameThrower(camera, vertexShader, fragmentShader, meshStorage->getMesh("FlameThrower"),
                                    getTexture("warning.jpg"), getTexture(rampTexture));
    // Kept outside every list and updated, drawn and reset by name in each pass.
    flameThrower->init();
}

void Scene::leaveLists(const std::vector<SceneObject*>& gone)
{
    // Only removes the objects from the lists; freeing them is left to the caller. Each object is
    // searched for in gone, so the cost grows with both sizes.
    for (std::vector<SceneObject*>* list : {&objects, &pendingObjects, &visibleObjects}) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&gone](SceneObject* object) {
                                       return std::find(gone.begin(), gone.end(), object) != gone.end();
                                   }),
                    list->end());
    }
}

void Scene::seatCubes()
{
    GameState* state = GameState::getInstance();
    for (int seat = 0; seat < seatCount; ++seat) {
        const std::string name = seatNames[seat];
        const auto found = state->allPlayers.find(name);
        Cube* cube = found == state->allPlayers.end() ? nullptr : found->second;
        const bool taken = Seats::getInstance()->isTaken(name);
        // A seat taken since the last call gets its cube and ornaments built now; they join
        // objects at the next update.
        if (taken && !cube) {
            createCube(name, seatController(seat));
        } else if (!taken && cube) {
            // The cube goes with its ornaments: every object that hangs on it, however deep.
            std::vector<SceneObject*> gone = {cube};
            // An object counts as gone when it is a child whose parent is already in gone. Because
            // gone grows during the scan, the cow is caught after its cylinder, as long as the
            // cylinder comes earlier in the lists, which is how createCube orders them.
            const auto hangsOnGone = [&gone](SceneObject* object) {
                const auto* child = dynamic_cast<ChildSceneObject*>(object);
                return child && std::find(gone.begin(), gone.end(), child->parent) != gone.end();
            };
            for (std::vector<SceneObject*>* list : {&objects, &pendingObjects}) {
                for (SceneObject* object : *list) {
                    if (hangsOnGone(object))
                        gone.push_back(object);
                }
            }
            leaveLists(gone);
            // Deleted only after leaveLists, so no list keeps a pointer to freed memory.
            for (SceneObject* object : gone)
                delete object;
        }
    }
}

void Scene::update(double frameTime)
{
    // Objects built since the last frame are merged first, so they are updated in this same frame.
    objects.insert(objects.end(), pendingObjects.begin(), pendingObjects.end());
    pendingObjects.clear();
    // The camera runs before the objects, so they all read this frame's matrices.
    camera->update(frameTime);
    for (SceneObject* object : objects)
        object->update(frameTime);
    flameThrower->update(frameTime);
}

void Scene::updateScenery(double frameTime)
{
    objects.insert(objects.end(), pendingObjects.begin(), pendingObjects.end());
    pendingObjects.clear();
    camera->update(frameTime);
    for (SceneObject* object : objects) {
        // Every object but the cubes moves, so the traps and the camera go on while the cubes stay
        // where they are.
        if (object->getType() != typeCube)
            object->update(frameTime);
    }
    flameThrower->update(frameTime);
}

void Scene::render()
{
    if (GameState::getInstance()->frustumCulling) {
        cull();
        // Prints the count every frame while culling is on.
        std::cout << "Number of visible objects: " << visibleObjects.size() << std::endl;
        for (SceneObject* object : visibleObjects)
            object->render();
    } else {
        for (SceneObject* object : objects)
            object->render();
    }
    // Drawn after the listed objects and never culled; the head-up display comes last, on top of
    // the scene.
    flameThrower->render();
    Hud::getInstance()->draw();
}

void Scene::renderDepth()
{
    // With culling on this is the visible set of the previous frame: the shadow pass runs first.
    const std::vector<SceneObject*>& drawn = GameState::getInstance()->frustumCulling ? visibleObjects : objects;
    // Walks the same list as render, or the visible set kept from the last cull.
    for (SceneObject* object : drawn)
        object->renderDepth();
    flameThrower->renderDepth();
}

void Scene::reset()
{
    for (SceneObject* object : objects)
        object->reset();
    flameThrower->reset();
}

void Scene::cull()
{
    const glm::mat4 clip = camera->getProjection() * camera->getView();
    // Row i of the matrix; GLM indexes column first.
    const auto row = [&clip](int i) { return glm::vec4(clip[0][i], clip[1][i], clip[2][i], clip[3][i]); };
    const glm::vec4 planes[6] = {
        row(3) - row(0),  // right
        row(3) + row(0),  // left
        row(3) + row(1),  // bottom
        row(3) - row(1),  // top
        row(3) - row(2),  // far
        row(3) + row(2),  // near
    };
    for (int i = 0; i < 6; ++i) {
        const float length = glm::length(glm::vec3(planes[i]));
        // Dividing by the length of the normal turns a plane test into a signed distance in world
        // units, which can then be compared with a radius.
        for (int k = 0; k < 4; ++k)
            frustumPlanes[i][k] = planes[i][k] / length;
    }

    visibleObjects.clear();
    for (SceneObject* object : objects) {
        glm::vec3 centre(0.0f);
        float radius = 0.0f;
        object->getBoundingSphere(centre, radius);
        if (sphereInFrustum(centre.x, centre.y, centre.z, radius))
            visibleObjects.push_back(object);
    }
}

bool Scene::sphereInFrustum(float x, float y, float z, float radius) const
{
    for (const auto& plane : frustumPlanes) {
        // Rejects a sphere only when it lies fully behind a plane. For example, with plane (1, 0,
        // 0, 0) and radius 2, a centre at x = -3 gives -3 <= -2 and is culled, while x = -1.5
        // stays visible.
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] <= -radius)
            return false;
    }
    return true;
}
