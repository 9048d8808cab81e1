#version 330 core
// Second glow pass, vertical: the same kernel as the first pass (every texel tapped, 9 each
// way), across rows, with one texel read per tap.

in vec2 uv;

uniform sampler2D resampleTexture;   // the result of the first pass

out vec4 colour;

const float weights[10] = float[](70.0 / 512.0, 63.0 / 512.0, 56.0 / 512.0, 42.0 / 512.0, 28.0 / 512.0,
                                  18.0 / 512.0, 8.0 / 512.0, 4.5 / 512.0, 1.0 / 512.0, 0.5 / 512.0);

vec3 tap(ivec2 at, int offset, int last)
{
    return texelFetch(resampleTexture, ivec2(at.x, clamp(at.y + offset, 0, last)), 0).rgb;
}

void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy);
    int last = textureSize(resampleTexture, 0).y - 1;
    vec3 sum = tap(at, 0, last) * weights[0];
    for (int i = 1; i < 10; ++i)
        sum += (tap(at, i, last) + tap(at, -i, last)) * weights[i];
    colour = vec4(sum, 1.0);
}
