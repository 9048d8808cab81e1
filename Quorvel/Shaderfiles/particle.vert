#version 330 core
// Fire particles: each instance is a square facing the camera, centred on the particle.

layout(location = 0) in vec3 corner;          // unit square, -0.5 .. 0.5
layout(location = 1) in vec4 centreAndSize;   // per particle: centre (owner's space), edge length
layout(location = 2) in vec4 tint;            // per particle: colour and opacity

uniform vec3 CameraRight_worldspace;
uniform vec3 CameraUp_worldspace;
uniform mat4 VP;                              // projection * view * owner's model

out vec2 uv;
out vec4 particleColour;

void main()
{
    float size = centreAndSize.w;
    vec3 place = centreAndSize.xyz
               + CameraRight_worldspace * corner.x * size
               + CameraUp_worldspace * corner.y * size;
    gl_Position = VP * vec4(place, 1.0);
    uv = corner.xy + vec2(0.5);
    particleColour = tint;
}
