#version 330 core
// Screen text: the glyph grid gives both the colour and the coverage of each pixel.

in vec2 uv;

uniform sampler2D myTextureSampler;   // 16 x 16 glyph cells

out vec4 colour;

void main()
{
    colour = texture(myTextureSampler, uv);
}
