#version 330 core
// Full-screen quad of the final composition.

layout(location = 0) in vec3 corner;   // clip space, -1 .. 1

out vec2 uv;

void main()
{
    uv = corner.xy * 0.5 + 0.5;
    gl_Position = vec4(corner, 1.0);
}
