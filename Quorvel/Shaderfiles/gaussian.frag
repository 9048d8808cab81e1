#version 330 core
// First glow pass, horizontal: keeps only the bright parts of the quarter-size scene and
// spreads them sideways over 9 texels each way. The kernel is the binomial (1 8 28 56 70 56 28
// 8 1) / 256 spread to every second texel, with the texels between taking the mean of their
// neighbours' weights: the reach of a wide kernel, yet every texel is tapped, so a thin bright
// line spreads evenly instead of onto every second texel (which showed as a grid of dots).
// The target is the size of the picture it reads, so each tap reads one texel (clamped at the
// picture's edges, as the texture's wrap mode does); the bright part is taken texel by texel
// before the sum, which filtered reads between texels could not do.

in vec2 uv;

uniform sampler2D resampleTexture;   // the quarter-size scene

out vec4 colour;

// Weights of the offsets 0 .. 9, in 512ths; the two sides and the centre add up to 1.
const float weights[10] = float[](70.0 / 512.0, 63.0 / 512.0, 56.0 / 512.0, 42.0 / 512.0, 28.0 / 512.0,
                                  18.0 / 512.0, 8.0 / 512.0, 4.5 / 512.0, 1.0 / 512.0, 0.5 / 512.0);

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
    for (int i = 1; i < 10; ++i)
        sum += (tap(at, i, last) + tap(at, -i, last)) * weights[i];
    colour = vec4(sum, 1.0);
}
