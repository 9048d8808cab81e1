#version 330 core
// Shadow pass: places a vertex as the light sees it.

layout(location = 0) in vec3 position;   // model space

uniform mat4 depthMVP;                   // light projection * light view * model

void main()
{
    gl_Position = depthMVP * vec4(position, 1.0);
}
