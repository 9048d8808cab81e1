#version 330 core
// Screen text: glyph corners come in window pixels (origin bottom left, +y up).

layout(location = 0) in vec2 pixel;
layout(location = 1) in vec2 glyphUv;

uniform int WIDTH;    // window size in pixels
uniform int HEIGHT;
uniform float depth;  // clip-space z: just behind the near plane, so the text stands in front of
                      // everything the scene drew (a drop shadow a hair further back)

out vec2 uv;

void main()
{
    vec2 clip = pixel / vec2(float(WIDTH), float(HEIGHT)) * 2.0 - 1.0;
    gl_Position = vec4(clip, depth, 1.0);
    uv = glyphUv;
}
