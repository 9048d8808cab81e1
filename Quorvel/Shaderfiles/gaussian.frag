#version 330 core
// First glow pass, horizontal: keeps only the bright parts of the quarter-size scene and
// spreads them sideways with a 9-tap binomial kernel (1 8 28 56 70 56 28 8 1) / 256.
// The target is the size of the picture it reads and every tap lies a whole number of texels
// from the pixel, so each tap reads one texel (clamped at the picture's edges, as the texture's
// wrap mode does): the same result as filtered lookups, at a quarter of the texel reads.

in vec2 uv;

uniform sampler2D resampleTexture;   // the quarter-size scene

out vec4 colour;

const float weights[5] = float[](70.0 / 256.0, 56.0 / 256.0, 28.0 / 256.0, 8.0 / 256.0, 1.0 / 256.0);
const int stride = 2;                // texels between taps: a wider glow for the same cost

// Only what stands out of the picture glows; the sky and the level stay as they are.
vec3 brightPart(vec3 c)
{
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    return c * smoothstep(0.5, 0.8, luma);
}

vec3 tap(ivec2 at, int offset, int last)
{
    return brightPart(texelFetch(resampleTexture, ivec2(clamp(at.x + offset, 0, last), at.y), 0).rgb);
}

void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy);
    int last = textureSize(resampleTexture, 0).x - 1;
    vec3 sum = tap(at, 0, last) * weights[0];
    for (int i = 1; i < 5; ++i)
        sum += (tap(at, stride * i, last) + tap(at, -stride * i, last)) * weights[i];
    colour = vec4(sum, 1.0);
}
