// Test helpers of the assets subsystem: a private data folder to run in, folder snapshots, and
// COLLADA level files written by the tests themselves.
#include "AssetsTestSupport.h"

#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <unistd.h>

namespace fs = std::filesystem;

namespace assetstest {

// Each vertex number picks one corner from its two low bits: vertex 0 gives (-1, -1), vertex 1
// gives (3, -1) and vertex 2 gives (-1, 3). The resulting triangle encloses the whole clip square
// from -1 to 1, so every pixel of the target is covered.
const char* const coveringVertexShader = R"(#version 330 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Renders into a framebuffer whose only attachment is a colour renderbuffer. It clears to opaque
// black first, so pixels left undrawn read as (0, 0, 0, 255). The empty vertex array is bound
// because a core profile draw needs one, even though the shader reads no attributes.
std::vector<unsigned char> drawCovering(GLuint program, int width, int height)
{
    GLuint framebuffer = 0;
    GLuint target = 0;
    GLuint vertexArray = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &target);
    glGenVertexArrays(1, &vertexArray);
    glBindRenderbuffer(GL_RENDERBUFFER, target);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Both sizes are widened before they are multiplied, so the product cannot overflow int. For
    // example, 256 x 256 gives 262144 bytes.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    // A pack alignment of 1 keeps rows tight, matching the buffer's size. It stays set to 1 after
    // the call returns.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Unbinding before deleting leaves framebuffer 0, the default target, bound for whatever draws
    // next.
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteRenderbuffers(1, &target);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

namespace {

// Folders still alive, with the process that made them. A test that ends the process (a fatal
// path in a death-test child) skips destructors; the folders it made go at exit instead. A forked
// child inherits its parent's folders and must leave those alone.
// Never destroyed: the exit handler reads it after static destructors may have run.
std::vector<std::pair<std::string, pid_t>>& liveFolders()
{
    static auto* folders = new std::vector<std::pair<std::string, pid_t>>();
    return *folders;
}

// Removes only folders recorded with the current pid, so a forked child never deletes its parent's
// folders. Errors go to an ignored error_code so that nothing throws during exit.
void removeFoldersOfThisProcess()
{
    for (const auto& [folder, owner] : liveFolders()) {
        std::error_code ignored;
        if (owner == getpid())
            fs::remove_all(folder, ignored);
    }
}

} // namespace

ScratchFolder::ScratchFolder()
{
    // mkdtemp overwrites the X's in place, which is why the pattern is a writable array rather
    // than a string literal.
    char pattern[] = "/tmp/quorvel-assets-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        throw std::runtime_error("cannot make a temporary directory");
    path = dir;
    // The function-local static registers the exit handler once per process, however many folders
    // are made.
    static const bool cleanupRegistered = std::atexit(removeFoldersOfThisProcess) == 0;
    (void)cleanupRegistered;
    // The folder is listed before its subfolders are created. If a later step throws, the
    // destructor never runs, but the exit handler still removes the folder.
    liveFolders().emplace_back(path, getpid());
    fs::create_directories(path + "/Quorvel/Meshfiles/protoBinaries");
    fs::create_directories(path + "/Quorvel/Shaderfiles");
    fs::create_directories(path + "/Quorvel/Texturefiles");
    // Relative paths such as "Quorvel/Meshfiles/..." used by the code under test now resolve
    // inside this folder.
    fs::current_path(path);
    if (const char* before = std::getenv("XDG_CACHE_HOME"))
        savedCacheHome = before;
    setenv("XDG_CACHE_HOME", (path + "/cache").c_str(), 1);
}

ScratchFolder::~ScratchFolder()
{
    // The cache variable is restored first, and the working directory is moved back before the
    // folder is removed, so the process never stays in a deleted directory.
    if (savedCacheHome)
        setenv("XDG_CACHE_HOME", savedCacheHome->c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    testsupport::useRepositoryDataFolder();
    std::error_code ignored;
    fs::remove_all(path, ignored);
    auto& folders = liveFolders();
    // Dropping the entry stops the exit handler from removing the same path a second time. It
    // matches both path and pid, so a parent's entry with the same path stays in the list.
    folders.erase(std::remove(folders.begin(), folders.end(), std::make_pair(path, getpid())), folders.end());
}

// Keys are paths relative to the folder, and std::map keeps them sorted, so two snapshots compare
// with ==. Empty directories are not recorded. A missing folder makes the iterator throw.
std::map<std::string, std::string> snapshotFolder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = testsupport::readFile(entry.path().string());
    }
    return files;
}

namespace {

// Shortest text that reads back as the same float (and "-0" for negative zero).
std::string floatText(float value)
{
    // Nine significant digits are enough for any float to read back unchanged. For example, 0.1f
    // prints as "0.100000001" and 1.0f prints as "1".
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Separates values with single spaces and writes no trailing space. An empty vector yields an
// empty string.
template <typename T>
std::string join(const std::vector<T>& values)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out << ' ';
        if constexpr (std::is_same_v<T, float>)
            out << floatText(values[i]);
        else
            out << values[i];
    }
    return out.str();
}

// A stride of 3 gets X, Y and Z params, and any other stride gets S and T. The accessor count is
// values divided by stride, for example 9 positions give count 3.
void writeSource(std::ostringstream& out, const std::string& id, const std::vector<float>& values, int stride)
{
    const char* names = stride == 3 ? "XYZ" : "ST";
    out << "        <source id=\"" << id << "\">\n"
        << "          <float_array id=\"" << id << "-array\" count=\"" << values.size() << "\">" << join(values)
        << "</float_array>\n"
        << "          <technique_common><accessor source=\"#" << id << "-array\" count=\"" << values.size() / stride
        << "\" stride=\"" << stride << "\">";
    for (int i = 0; i < stride; ++i)
        out << "<param name=\"" << names[i] << "\" type=\"float\"/>";
    out << "</accessor></technique_common>\n        </source>\n";
}

// materialNumber is shared by reference across the whole tree. It advances once per geometry
// instance in depth-first order, so instances receive material0, material1 and so on, up to the
// count from countInstances.
void writeNode(std::ostringstream& out, const DaeNode& node, int& materialNumber, int depth)
{
    const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
    out << indent << "<node id=\"" << node.id << "\" type=\"NODE\">\n";
    if (!node.matrix.empty())
        out << indent << "  <matrix sid=\"transform\">" << join(node.matrix) << "</matrix>\n";
    for (const std::string& geometry : node.geometries) {
        out << indent << "  <instance_geometry url=\"#" << geometry << "\"><bind_material><technique_common>"
            << "<instance_material symbol=\"surface\" target=\"#material" << materialNumber++ << "\"/>"
            << "</technique_common></bind_material></instance_geometry>\n";
    }
    for (const DaeNode& child : node.children)
        writeNode(out, child, materialNumber, depth + 1);
    out << indent << "</node>\n";
}

// Counts every geometry reference in the tree, so one geometry instanced twice counts twice.
int countInstances(const std::vector<DaeNode>& nodes)
{
    int count = 0;
    for (const DaeNode& node : nodes)
        count += static_cast<int>(node.geometries.size()) + countInstances(node.children);
    return count;
}

} // namespace

std::string makeCollada(const std::vector<DaeGeometry>& geometries, const std::vector<DaeNode>& nodes)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
        << "  <asset><unit name=\"meter\" meter=\"1\"/><up_axis>Y_UP</up_axis></asset>\n";

    // Distinct colours, so that no two materials are merged as redundant.
    const int materials = countInstances(nodes);
    // The red channel is (i + 1) / (materials + 1). For example, three materials get 0.25, 0.5 and
    // 0.75, and no value is ever 0 or 1.
    out << "  <library_effects>\n";
    for (int i = 0; i < materials; ++i) {
        out << "    <effect id=\"effect" << i << "\"><profile_COMMON><technique sid=\"common\"><lambert><diffuse>"
            << "<color>" << floatText(static_cast<float>(i + 1) / static_cast<float>(materials + 1))
            << " 0.5 0.5 1</color></diffuse></lambert></technique></profile_COMMON></effect>\n";
    }
    out << "  </library_effects>\n  <library_materials>\n";
    for (int i = 0; i < materials; ++i)
        out << "    <material id=\"material" << i << "\"><instance_effect url=\"#effect" << i << "\"/></material>\n";
    out << "  </library_materials>\n";

    out << "  <library_geometries>\n";
    for (const DaeGeometry& geometry : geometries) {
        out << "    <geometry id=\"" << geometry.id << "\">\n      <mesh>\n";
        writeSource(out, geometry.id + "-positions", geometry.positions, 3);
        if (!geometry.normals.empty())
            writeSource(out, geometry.id + "-normals", geometry.normals, 3);
        if (!geometry.uvs.empty())
            writeSource(out, geometry.id + "-uvs", geometry.uvs, 2);
        out << "        <vertices id=\"" << geometry.id << "-vertices\"><input semantic=\"POSITION\" source=\"#"
            << geometry.id << "-positions\"/></vertices>\n";
        // This is the number of indices per corner: position, then optional normal, then optional
        // uv. A geometry with both normals and uvs has 3.
        const int inputs = 1 + !geometry.normals.empty() + !geometry.uvs.empty();
        const int cornersPerPrimitive = geometry.primitive == "lines" ? 2 : 3;
        // For example, one triangle with normals and uvs has 9 corner indices, and 9 / (3 x 3)
        // gives a count of 1. Any primitive other than "lines" is treated as 3 corners.
        const std::size_t count = geometry.corners.size() / static_cast<std::size_t>(inputs * cornersPerPrimitive);
        out << "        <" << geometry.primitive << " count=\"" << count << "\" material=\"surface\">\n"
            << "          <input semantic=\"VERTEX\" source=\"#" << geometry.id << "-vertices\" offset=\"0\"/>\n";
        // VERTEX is at offset 0 and NORMAL at 1. TEXCOORD follows at 2 with normals or at 1
        // without, matching the corner order given in DaeGeometry.
        int offset = 1;
        if (!geometry.normals.empty()) {
            out << "          <input semantic=\"NORMAL\" source=\"#" << geometry.id << "-normals\" offset=\""
                << offset++ << "\"/>\n";
        }
        if (!geometry.uvs.empty()) {
            out << "          <input semantic=\"TEXCOORD\" source=\"#" << geometry.id << "-uvs\" offset=\"" << offset
                << "\" set=\"0\"/>\n";
        }
        out << "          <p>" << join(geometry.corners) << "</p>\n        </" << geometry.primitive << ">\n"
            << "      </mesh>\n    </geometry>\n";
    }
    out << "  </library_geometries>\n";

    out << "  <library_visual_scenes>\n    <visual_scene id=\"Scene\">\n";
    int materialNumber = 0;
    // Depth 3 indents nodes by six spaces, one level inside visual_scene. Numbering restarts at 0,
    // so node instances line up with the materials written above.
    for (const DaeNode& node : nodes)
        writeNode(out, node, materialNumber, 3);
    out << "    </visual_scene>\n  </library_visual_scenes>\n"
        << "  <scene><instance_visual_scene url=\"#Scene\"/></scene>\n</COLLADA>\n";
    return out.str();
}

glm::vec3 worldVertex(const MeshInfo& mesh, std::uint32_t index)
{
    // The index must be below the mesh's vertex count. The vertex is placed with w = 1, and the
    // result's w is dropped.
    const float* p = mesh.positions + 3 * index;
    return glm::vec3(mesh.modelMatrix * glm::vec4(p[0], p[1], p[2], 1.0f));
}

// Height of the mesh's highest surface straight below or above (x, z), if any triangle covers it.
std::optional<float> surfaceHeightBelow(const MeshInfo& mesh, float x, float z, float belowY)
{
    std::optional<float> best;
    // The loop condition skips an incomplete final triangle. d is twice the triangle's signed area
    // on the x-z plane, and near zero when the triangle is vertical or degenerate, which the next
    // check skips.
    for (std::uint32_t t = 0; t + 2 < mesh.indexCount; t += 3) {
        const glm::vec3 a = worldVertex(mesh, mesh.indices[t]);
        const glm::vec3 b = worldVertex(mesh, mesh.indices[t + 1]);
        const glm::vec3 c = worldVertex(mesh, mesh.indices[t + 2]);
        // Barycentric coordinates of (x, z) in the triangle's projection onto the ground plane.
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(d) < 1e-9f)
            continue;
        // Worked example: a at (0, 0), b at (2, 0), c at (0, 2) and the point (0.5, 0.5) give d =
        // 4, u = 0.5, v = 0.25 and w = 0.25. Points on an edge count as inside.
        const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        const float w = 1.0f - u - v;
        if (u < 0.0f || v < 0.0f || w < 0.0f)
            continue;
        const float y = u * a.y + v * b.y + w * c.y;
        // Keeps the highest interpolated height that does not exceed belowY. Surfaces above that
        // height are ignored.
        if (y <= belowY && (!best || y > *best))
            best = y;
    }
    return best;
}

} // namespace assetstest
