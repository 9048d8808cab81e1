#version 330 core
// Second glow pass, vertical: the same binomial kernel as the first pass, across rows, with one
// texel read per tap (see the first pass).

in vec2 uv;

uniform sampler2D resampleTexture;   // the result of the first pass

out vec4 colour;

const float weights[5] = float[](70.0 / 256.0, 56.0 / 256.0, 28.0 / 256.0, 8.0 / 256.0, 1.0 / 256.0);
const int stride = 2;

vec3 tap(ivec2 at, int offset, int last)
{
    return texelFetch(resampleTexture, ivec2(at.x, clamp(at.y + offset, 0, last)), 0).rgb;
}

void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy);
    int last = textureSize(resampleTexture, 0).y - 1;
    vec3 sum = tap(at, 0, last) * weights[0];
    for (int i = 1; i < 5; ++i)
        sum += (tap(at, stride * i, last) + tap(at, -stride * i, last)) * weights[i];
    colour = vec4(sum, 1.0);
}
