// Small meshes and the game's cel-shading shaders for tests that build real scene objects.
#include "TestMeshes.h"

#include "AssetLoader.h"
#include "MeshStorage.h"
#include "TestSupport.h"

#include <map>
#include <tuple>
#include <vector>

namespace testmeshes {

namespace {

// One face of a box: its outward normal and its four corners in counter-clockwise order seen
// from outside.
struct Face {
    glm::vec3 normal;
    int corners[4];  // bit 0: x hi, bit 1: y hi, bit 2: z hi
};

// Each corner list uses only indices that share that face's bit, so all four lie on its plane; for
// example, the +x face {1, 3, 7, 5} has bit 0 set throughout, so every corner has x = hi.
const Face boxFaces[6] = {
    {{1, 0, 0}, {1, 3, 7, 5}},  {{-1, 0, 0}, {0, 4, 6, 2}}, {{0, 1, 0}, {2, 6, 7, 3}},
    {{0, -1, 0}, {0, 1, 5, 4}}, {{0, 0, 1}, {4, 5, 7, 6}},  {{0, 0, -1}, {0, 2, 3, 1}},
};

// Neither the compile nor the link status is read here, so the caller gets the program handle
// whatever the linker made of it.
GLuint compileProgram(const char* vertexSource, const char* fragmentSource)
{
    const auto compile = [](GLenum stage, const char* source) {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
    glLinkProgram(program);
    return program;
}

} // namespace

MeshInfo makeBox(const std::string& name, const glm::vec3& lo, const glm::vec3& hi, const glm::mat4& modelMatrix)
{
    // 24 vertices are 6 faces times 4 corners, unshared so each face keeps its own flat normal and
    // UVs; 36 indices are 6 faces times 2 triangles times 3.
    const std::uint32_t n = 24;
    const std::uint32_t m = 36;
    auto* positions = new float[3 * n];
    auto* normals = new float[3 * n];
    auto* interpolated = new float[3 * n];
    // Only colours are zero-filled; the loop writes every position, normal and UV, and
    // interpolateNormals fills the interpolated array.
    auto* colors = new float[3 * n]();
    auto* uvs = new float[2 * n];
    auto* indices = new std::uint32_t[m];
    const float cornerUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const int v = 4 * f + k;
            const int c = boxFaces[f].corners[k];
            // Corner 5 sets bits 0 and 2, giving (hi.x, lo.y, hi.z).
            const glm::vec3 p((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
            for (int i = 0; i < 3; ++i) {
                positions[3 * v + i] = p[i];
                normals[3 * v + i] = boxFaces[f].normal[i];
            }
            uvs[2 * v] = cornerUv[k][0];
            uvs[2 * v + 1] = cornerUv[k][1];
        }
        const std::uint32_t base = 4 * static_cast<std::uint32_t>(f);
        // Two triangles (0, 1, 2) and (0, 2, 3) keep the corners' counter-clockwise winding; for
        // face 1 the base is 4, giving 4, 5, 6, 4, 6, 7.
        const std::uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        std::copy(quad, quad + 6, indices + 6 * f);
    }
    interpolateNormals(positions, normals, n, interpolated);
    return MeshInfo(name, n, m, positions, normals, interpolated, colors, uvs, indices, modelMatrix);
}

MeshInfo makeEmpty(const std::string& name, const glm::mat4& modelMatrix)
{
    // No vertices and no indices, with every array null.
    return MeshInfo(name, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, modelMatrix);
}

CelShaders celShaders()
{
    // Static, so the shaders load on the first call and later calls return the same two handles.
    static CelShaders shaders;
    if (shaders.vertex == 0) {
        AssetLoader loader;
        loader.shaderFolder = testsupport::sourceDir() + "/Quorvel/Shaderfiles/";
        shaders.vertex = loader.loadShader(GL_VERTEX_SHADER, "celShadingWithContours.vert");
        shaders.fragment = loader.loadShader(GL_FRAGMENT_SHADER, "celShadingWithContours.frag");
    }
    return shaders;
}

GLuint solidTexture(unsigned char r, unsigned char g, unsigned char b)
{
    // Keyed by colour, so each colour gets one texture; the map entry is a reference, so
    // glGenTextures writes the new name straight into the cache.
    static std::map<std::tuple<int, int, int>, GLuint> made;
    GLuint& texture = made[{r, g, b}];
    if (texture == 0) {
        const unsigned char pixel[3] = {r, g, b};
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // A 3-byte row is not a multiple of the default 4-byte unpack alignment.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return texture;
}

GLuint rampTexture()
{
    // Generated and loaded once, then shared by every caller.
    static GLuint texture = 0;
    if (texture == 0) {
        AssetLoader loader;
        loader.textureFolder = testsupport::sourceDir() + "/Quorvel/Texturefiles/";
        glGenTextures(1, &texture);
        loader.loadTexture1D(texture, "1Dtexture.png");
    }
    return texture;
}

GLuint depthProgram()
{
    static GLuint program = 0;
    if (program == 0) {
        // A depth-only pass: position is bound at location 0 and moved by depthMVP, and the empty
        // fragment shader writes only depth.
        program = compileProgram("#version 330\n"
                                 "layout(location = 0) in vec3 position;\n"
                                 "uniform mat4 depthMVP;\n"
                                 "void main() { gl_Position = depthMVP * vec4(position, 1.0); }\n",
                                 "#version 330\n"
                                 "void main() {}\n");
    }
    return program;
}

} // namespace testmeshes
