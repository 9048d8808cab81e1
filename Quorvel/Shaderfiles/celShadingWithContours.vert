#version 330
// Cel shading of every level piece, cube, ornament and trap: passes the surface to the fragment
// stage in camera space, and the position in the shadow map's texture space.

in vec3 position;
in vec3 normal;              // flat: the normal of the vertex's own face
in vec3 interpolatedNormal;  // smooth: the average of every face meeting at the vertex's position
in vec2 uv;

uniform mat4 MVP;
uniform mat4 V;
uniform mat4 M;
uniform mat4 depthBiasMVP;
uniform vec3 lightPosition_worldSpace;

out vec2 textureCoordinate;
out vec3 normal_cameraSpace;
out vec3 interpolatedNormal_cameraSpace;
out vec3 lightDirection_cameraSpace;
out vec4 shadowCoordinate;

void main()
{
    gl_Position = MVP * vec4(position, 1.0);

    // The level's placements are rotations and translations only, so the upper 3 x 3 part of the
    // model-view matrix turns normals correctly.
    mat3 normalMatrix = mat3(V * M);
    vec3 position_cameraSpace = (V * M * vec4(position, 1.0)).xyz;
    vec3 light_cameraSpace = (V * vec4(lightPosition_worldSpace, 1.0)).xyz;

    textureCoordinate = uv;
    normal_cameraSpace = normalMatrix * normal;
    interpolatedNormal_cameraSpace = normalMatrix * interpolatedNormal;
    lightDirection_cameraSpace = light_cameraSpace - position_cameraSpace;
    shadowCoordinate = depthBiasMVP * vec4(position, 1.0);
}
