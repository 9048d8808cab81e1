#version 330 core
// Screen text: the glyph grid gives the coverage of each pixel, the colour tints it. A solid fill
// (the help overlay's dark backdrop) takes the colour alone.

in vec2 uv;

uniform sampler2D myTextureSampler;   // 16 x 16 glyph cells, white letters on transparent
uniform vec4 textColour;              // multiplies the glyph's colour and coverage
uniform int solidFill;                // 1: every pixel of the corners in textColour

out vec4 colour;

void main()
{
    if (solidFill == 1)
        colour = textColour;
    else
        colour = texture(myTextureSampler, uv) * textColour;
}
