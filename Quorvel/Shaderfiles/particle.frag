#version 330 core
// Fire particles: the flame sprite tinted by the particle's colour and opacity.

in vec2 uv;
in vec4 particleColour;

uniform sampler2D myTextureSampler;   // "fire1.png"

out vec4 colour;

void main()
{
    colour = texture(myTextureSampler, uv) * particleColour;
}
