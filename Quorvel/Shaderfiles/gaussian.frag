#version 330 core
// First glow pass, horizontal: keeps only the bright parts of the quarter-size scene and
// spreads them sideways with a 9-tap binomial kernel (1 8 28 56 70 56 28 8 1) / 256.

in vec2 uv;

uniform sampler2D resampleTexture;   // the quarter-size scene

out vec4 colour;

const float weights[5] = float[](70.0 / 256.0, 56.0 / 256.0, 28.0 / 256.0, 8.0 / 256.0, 1.0 / 256.0);
const float stride = 2.0;            // texels between taps: a wider glow for the same cost

// Only what stands out of the picture glows; the sky and the level stay as they are.
vec3 brightPart(vec3 c)
{
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    return c * smoothstep(0.5, 0.8, luma);
}

void main()
{
    vec2 step = vec2(stride / float(textureSize(resampleTexture, 0).x), 0.0);
    vec3 sum = brightPart(texture(resampleTexture, uv).rgb) * weights[0];
    for (int i = 1; i < 5; ++i) {
        sum += brightPart(texture(resampleTexture, uv + step * float(i)).rgb) * weights[i];
        sum += brightPart(texture(resampleTexture, uv - step * float(i)).rgb) * weights[i];
    }
    colour = vec4(sum, 1.0);
}
