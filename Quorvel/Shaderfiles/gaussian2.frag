#version 330 core
// Second glow pass, vertical: the same binomial kernel as the first pass, across rows.

in vec2 uv;

uniform sampler2D resampleTexture;   // the result of the first pass

out vec4 colour;

const float weights[5] = float[](70.0 / 256.0, 56.0 / 256.0, 28.0 / 256.0, 8.0 / 256.0, 1.0 / 256.0);
const float stride = 2.0;

void main()
{
    vec2 step = vec2(0.0, stride / float(textureSize(resampleTexture, 0).y));
    vec3 sum = texture(resampleTexture, uv).rgb * weights[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(resampleTexture, uv + step * float(i)).rgb * weights[i];
        sum += texture(resampleTexture, uv - step * float(i)).rgb * weights[i];
    }
    colour = vec4(sum, 1.0);
}
