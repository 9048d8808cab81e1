// The fuzz targets read meshes the way the game does, but unlike the game they read thousands a
// run: each mesh's arrays go again once a run is done with them.
#pragma once

#include "MeshInfo.h"

inline void releaseMesh(const MeshInfo& mesh)
{
    delete[] mesh.positions;
    delete[] mesh.normals;
    delete[] mesh.interpolatedNormals;
    delete[] mesh.colors;
    delete[] mesh.uvs;
    delete[] mesh.indices;
}
