#version 330
// Cel shading: diffuse light cut into bands by the 1D ramp, times the object's texture, darkened
// in the shadow map's shadow and outlined along the creases of the mesh. Runs once per covered
// pixel in two passes a frame on a software renderer: one shadow lookup, no loops.

in vec2 textureCoordinate;
in vec3 normal_cameraSpace;
in vec3 interpolatedNormal_cameraSpace;
in vec3 lightDirection_cameraSpace;
in vec4 shadowCoordinate;

uniform sampler2D textureSampler;     // the object's colour
uniform sampler1D texture1DSampler;   // the cel-shading ramp: light level -> band
uniform sampler2DShadow shadowMap;    // depth seen from the shadow light, compared in hardware

layout(location = 0) out vec4 fragColor;

const float ambient = 0.1;           // light level in full shade, so even an unlit side keeps the ramp's darkest band
const float shadowStrength = 0.6;    // share of the direct light that a shadow takes away
const float shadowBias = 0.005;      // keeps lit surfaces from shadowing themselves
const float contourThreshold = 0.74; // cosine between flat and smooth normal beyond which a crease shows
const float contourShade = 0.15;     // brightness left on a contour line

// 1 where the shadow light sees the surface, 0 where something stands in front of it. Outside
// the shadow map's box everything is lit, and so it is while there is no shadow map at all: the
// real one is window-sized, while texture 0 reads as empty or as the driver's 1 x 1 stand-in.
float lightVisibility()
{
    if (textureSize(shadowMap, 0).x < 2)
        return 1.0;
    vec3 coordinate = shadowCoordinate.xyz / shadowCoordinate.w;
    if (any(lessThan(coordinate, vec3(0.0))) || any(greaterThan(coordinate, vec3(1.0))))
        return 1.0;
    return texture(shadowMap, vec3(coordinate.xy, coordinate.z - shadowBias));
}

void main()
{
    vec3 faceNormal = normalize(normal_cameraSpace);
    // A position whose face normals cancel out has no smooth normal: treat it as flat.
    vec3 smoothNormal = interpolatedNormal_cameraSpace;
    smoothNormal = dot(smoothNormal, smoothNormal) > 1e-8 ? normalize(smoothNormal) : faceNormal;
    vec3 toLight = normalize(lightDirection_cameraSpace);

    float diffuse = clamp(dot(faceNormal, toLight), 0.0, 1.0);
    diffuse *= 1.0 - shadowStrength * (1.0 - lightVisibility());
    float lightLevel = ambient + (1.0 - ambient) * diffuse;
    // The ramp has no clamping wrap mode: keep the lookup off its wrapping ends.
    vec3 band = texture(texture1DSampler, clamp(lightLevel, 0.005, 0.995)).rgb;

    vec3 colour = texture(textureSampler, textureCoordinate).rgb * band;

    // Towards an edge between faces the smooth normal leans away from the flat one.
    if (dot(faceNormal, smoothNormal) < contourThreshold)
        colour *= contourShade;

    fragColor = vec4(colour, 1.0);
}
