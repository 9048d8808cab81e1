# Sources of the objects subsystem.
list(APPEND QUORVEL_SOURCES
    sourcefiles/objects/SceneObject.cpp
    sourcefiles/objects/MeshObject.cpp
    sourcefiles/objects/StaticSceneObject.cpp
    sourcefiles/objects/ChildSceneObject.cpp
    sourcefiles/objects/Cube.cpp
    sourcefiles/objects/HarmfulCollider.cpp
    sourcefiles/objects/FlameThrower.cpp
    sourcefiles/objects/Laser.cpp
    sourcefiles/objects/Laserbeam.cpp
)
