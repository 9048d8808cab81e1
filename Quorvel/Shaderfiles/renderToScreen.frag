#version 330 core
// Final composition: the full-size scene with the blurred glow of its bright parts added.
// The glow is added in proportion to the room left above the scene colour, so bright parts
// bloom outwards without washing the picture out.

in vec2 uv;

uniform sampler2D bloomTexture;   // the full-size scene
uniform sampler2D finalGauss;     // the blurred bright parts, quarter size

out vec4 colour;

const float glowStrength = 2.0;

void main()
{
    // The window is the size of the scene picture: each pixel takes its own texel, unfiltered.
    vec3 scene = texelFetch(bloomTexture, ivec2(gl_FragCoord.xy), 0).rgb;
    vec3 glow = texture(finalGauss, uv).rgb * glowStrength;
    colour = vec4(scene + glow * (vec3(1.0) - scene), 1.0);
}
