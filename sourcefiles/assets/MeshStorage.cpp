// Imports the level's meshes and reads and writes the mesh cache.
#include "MeshStorage.h"

#include "Fatal.h"
#include "GameState.h"
#include "InputFile.h"
#include "LevelImportLibrary.h"
#include "MeshCache.h"

#include <assimp/postprocess.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

static_assert(levelImportFlags == 0x4379ECB, "the level is imported with the post-processing it was made for");

// The meshes the level is built from, read in this order on the cache path.
constexpr std::array<const char*, 14> cacheFileNames = {
    "Cow.txt",      "Cylinder.txt", "Ground.txt", "Laser1.txt", "Laserbeam1.txt", "FlameThrower.txt", "Platform.txt",
    "Platform2.txt", "Blue.txt",    "Red.txt",    "Green.txt",  "Yellow.txt",     "TestObject.txt",   "Wall.txt",
};

// Every imported vertex is drawn pure green; the level's material colours are not used.
constexpr float vertexColor[3] = {0.0f, 1.0f, 0.0f};

// The game's level is a few hundred kilobytes of text; a cache file holds one of its meshes.
constexpr std::uint64_t maxLevelFileBytes = std::uint64_t(64) << 20;
constexpr std::uint64_t maxCacheFileBytes = std::uint64_t(256) << 20;

// Writes the whole buffer and forces it to the disk; empty, or the cause of the failure.
std::string writeAndSync(int fd, const std::string& bytes)
{
    const std::string cause = writeAll(fd, bytes);
    if (!cause.empty())
        return cause;
    if (fsync(fd) != 0)
        return std::strerror(errno);
    return {};
}

// Everything the descriptor gives up to its end.
std::string readAll(int fd)
{
    std::string bytes;
    char chunk[65536];
    while (true) {
        const ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
}

// How a child process ended, in a few words.
std::string childEnd(int status)
{
    if (WIFSIGNALED(status)) {
        const char* name = strsignal(WTERMSIG(status));
        return "signal " + std::to_string(WTERMSIG(status)) + (name ? std::string(", ") + name : std::string());
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

// The imported level as the import's child process hands it to the game: "M", the number of meshes
// converted, then each stored mesh as its cache message (a 64-bit little-endian length, then the
// bytes); or "E" and the one line that stops the import.
constexpr char importedMeshesTag = 'M';
constexpr char importFailedTag = 'E';

void appendLength(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool takeLength(const std::string& bytes, std::size_t& at, std::uint64_t& outValue)
{
    if (bytes.size() - at < 8)
        return false;
    outValue = 0;
    for (int i = 0; i < 8; ++i)
        outValue |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += 8;
    return true;
}

// A position key: std::array compares its floats with <, so 0 and -0 are the same key.
using PositionKey = std::array<float, 3>;

} // namespace

void interpolateNormals(const float* positions, const float* normals, std::uint32_t vertexCount,
                        float* outInterpolatedNormals)
{
    using Collector = std::map<PositionKey, std::array<float, 3>>;
    Collector normalsCollector;
    // Each vertex remembers its entry, so the second pass needs no lookup (a NaN coordinate
    // would make a lookup unreliable).
    std::vector<Collector::iterator> entries;
    entries.reserve(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const PositionKey key = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
        const std::array<float, 3> normal = {normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
        const auto [entry, isNew] = normalsCollector.try_emplace(key, normal);
        if (!isNew) {
            for (int j = 0; j < 3; ++j)
                entry->second[j] += normal[j];
        }
        entries.push_back(entry);
    }
    for (auto& [position, sum] : normalsCollector) {
        const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        if (length != 0.0f) {
            for (float& component : sum)
                component /= length;
        }
    }
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        for (int j = 0; j < 3; ++j)
            outInterpolatedNormals[3 * i + j] = entries[i]->second[j];
    }
}

const std::vector<std::string>& levelMeshNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const std::string fileName : cacheFileNames)
            list.push_back(fileName.substr(0, fileName.size() - 4));
        return list;
    }();
    return names;
}

std::string cacheNameProblem(const std::string& name)
{
    if (name.empty())
        return "an empty name cannot name a cache file";
    if (name == "." || name == "..")
        return "\"" + name + "\" cannot name a cache file";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\')
            return "a name holding a slash or backslash cannot name a cache file";
        if (byte < 0x20 || byte == 0x7F)
            return "a name holding a control character cannot name a cache file";
    }
    return {};
}

std::string printableName(const std::string& name)
{
    std::string printable = "\"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            printable += escaped;
        } else {
            printable += c;
        }
    }
    return printable + "\"";
}

std::size_t xmlNestingDepth(const char* data, std::size_t size)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    std::size_t at = 0;
    // The rest of a construct up to its closing text; false when the data end first.
    const auto skipPast = [&](const char* closing) {
        const std::size_t length = std::strlen(closing);
        while (at + length <= size) {
            if (std::memcmp(data + at, closing, length) == 0) {
                at += length;
                return true;
            }
            ++at;
        }
        at = size;
        return false;
    };
    const auto startsWith = [&](const char* text) {
        const std::size_t length = std::strlen(text);
        return size - at >= length && std::memcmp(data + at, text, length) == 0;
    };
    while (at < size) {
        if (data[at] != '<') {
            ++at;
            continue;
        }
        if (startsWith("<!--")) {
            skipPast("-->");
        } else if (startsWith("<![CDATA[")) {
            skipPast("]]>");
        } else if (startsWith("<?")) {
            skipPast("?>");
        } else if (startsWith("<!")) {
            skipPast(">");
        } else if (startsWith("</")) {
            skipPast(">");
            if (depth > 0)
                --depth;
        } else {
            // An opening tag, up to its '>' outside quoted attribute values; "/>" closes it at once.
            ++at;
            char quote = 0;
            char previous = 0;
            while (at < size && (quote || data[at] != '>')) {
                if (quote && data[at] == quote)
                    quote = 0;
                else if (!quote && (data[at] == '"' || data[at] == '\''))
                    quote = data[at];
                previous = data[at];
                ++at;
            }
            ++at;
            if (previous != '/')
                deepest = std::max(deepest, ++depth);
        }
    }
    return deepest;
}

std::string indexListProblem(const char* data, std::size_t size)
{
    constexpr const char* listNames[] = {"p", "vcount", "h"};
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (std::size_t at = 0; at < size; ++at) {
        if (data[at] != '<')
            continue;
        for (const char* name : listNames) {
            const std::size_t length = std::strlen(name);
            if (size - at < length + 2 || std::memcmp(data + at + 1, name, length) != 0)
                continue;
            const char after = data[at + 1 + length];
            if (after != '>' && !isSpace(after))
                continue;
            // The list's text runs from the end of its opening tag to the next tag.
            std::size_t text = at + 1 + length;
            while (text < size && data[text] != '>')
                ++text;
            for (++text; text < size && data[text] != '<'; ++text) {
                if (!isSpace(data[text]) && (data[text] < '0' || data[text] > '9')) {
                    return std::string("element <") + name + "> holds the character " +
                           printableName(std::string(1, data[text])) + ", expected only whole numbers";
                }
            }
            at = text > at ? text - 1 : at;
            break;
        }
    }
    return {};
}

std::string levelTextProblem(const char* data, std::size_t size)
{
    const std::size_t depth = xmlNestingDepth(data, size);
    if (depth > maxLevelNesting)
        return "elements nested " + std::to_string(depth) + " deep, expected at most " + std::to_string(maxLevelNesting);
    return indexListProblem(data, size);
}

std::string importedMeshesMessage(const std::map<std::string, MeshInfo>& meshes, int meshCount)
{
    std::string out(1, importedMeshesTag);
    appendLength(out, static_cast<std::uint64_t>(meshCount));
    for (const auto& [name, mesh] : meshes) {
        const std::string bytes = meshInfoToProto(mesh).SerializeAsString();
        appendLength(out, bytes.size());
        out += bytes;
    }
    return out;
}

std::string importFailedMessage(const std::string& line)
{
    return std::string(1, importFailedTag) + line;
}

std::string readImportedMeshes(const std::string& bytes, std::map<std::string, MeshInfo>& outMeshes, int& outMeshCount)
{
    if (bytes.empty())
        return "nothing";
    // A failure is never empty, so that it cannot pass for success.
    if (bytes[0] == importFailedTag)
        return bytes.size() > 1 ? bytes.substr(1) : "a failed import without its line";
    std::size_t at = 1;
    std::uint64_t count = 0;
    if (bytes[0] != importedMeshesTag || !takeLength(bytes, at, count) || count > static_cast<std::uint64_t>(INT32_MAX))
        return "not the import's meshes";
    // Every message is parsed and checked as a cache file is before any mesh is allocated; a name
    // that comes twice keeps its last mesh.
    std::map<std::string, proto::MeshInfoProto> messages;
    while (at < bytes.size()) {
        std::uint64_t length = 0;
        if (!takeLength(bytes, at, length) || length > bytes.size() - at)
            return "a mesh cut short";
        if (length > static_cast<std::uint64_t>(INT32_MAX))
            return "a mesh larger than a cache message can be";
        proto::MeshInfoProto message;
        const bool parsed = message.ParsePartialFromArray(bytes.data() + at, static_cast<int>(length));
        at += static_cast<std::size_t>(length);
        const std::string problem = parsed ? meshCacheProblem(message) : "not a mesh cache message";
        if (!problem.empty())
            return "a mesh the game cannot read: " + problem;
        messages.insert_or_assign(message.name(), std::move(message));
    }
    std::map<std::string, MeshInfo> meshes;
    for (const auto& [name, message] : messages)
        meshes.insert_or_assign(name, meshInfoFromProto(message));
    outMeshes = std::move(meshes);
    outMeshCount = static_cast<int>(count);
    return {};
}

namespace {

// The level folder getInstance() answers for (empty: the data folder's mesh folder), the meshes its
// level has beyond the fourteen, and every storage filled so far, by folder.
std::string levelFolderInUse;
std::vector<std::string> extraMeshesInUse;
std::map<std::string, MeshStorage*> storagesByFolder;

} // namespace

MeshStorage* MeshStorage::getInstance()
{
    return forLevelFolder(levelFolderInUse.empty() ? dataFolder() + "Meshfiles/" : levelFolderInUse, extraMeshesInUse);
}

MeshStorage* MeshStorage::forLevelFolder(const std::string& folder, const std::vector<std::string>& extraMeshes)
{
    MeshStorage*& instance = storagesByFolder[folder];
    if (!instance) {
        instance = new MeshStorage();
        instance->meshFolder = folder;
        instance->extraMeshNames = extraMeshes;
        if (GameState::getInstance()->loadBinaries)
            instance->loadMeshBinaries();
        else {
            // An installed game's data folder is usually read-only: the import still plays.
            const std::string cacheFolder = instance->meshFolder + "protoBinaries/";
            if (access(cacheFolder.c_str(), W_OK) != 0) {
                std::cout << "mesh cache: " << cacheFolder << " cannot be written, playing from the level import" << std::endl;
                instance->writeCache = false;
            }
            std::vector<std::string> required = levelMeshNames();
            required.insert(required.end(), extraMeshes.begin(), extraMeshes.end());
            instance->loadMeshes(instance->meshFolder + "level.dae", required);
        }
    }
    return instance;
}

void MeshStorage::useLevelFolder(const std::string& folder, const std::vector<std::string>& extraMeshes)
{
    levelFolderInUse = folder;
    extraMeshesInUse = extraMeshes;
}

std::unique_ptr<MeshStorage> MeshStorage::createEmpty()
{
    return std::unique_ptr<MeshStorage>(new MeshStorage());
}

MeshInfo MeshStorage::getMesh(const std::string& name) const
{
    const auto found = meshes.find(name);
    if (found == meshes.end())
        fatalError("Mesh with name " + name + " does not exist in the model file, abort!");
    return found->second;
}

void MeshStorage::loadMeshes(const std::string& path, const std::vector<std::string>& requiredMeshes)
{
    std::cout << "------LOADING MESHES------" << std::endl;
    levelPath = path;
    // The import library gets the text, never the path: only a regular file of a sensible size is
    // read (a FIFO would block, a device never end).
    const InputFile file = readInputFile(path, maxLevelFileBytes);
    if (file.status != InputFileStatus::read) {
        std::cout << "Error when loading models, maybe the file " << path << " does not exist or is unreadable."
                  << std::endl;
        fatalError(levelLine(file.problem()));
    }
    // What the import library cannot survive is refused before it parses the file: it walks the
    // nesting recursively, and a stray character in an index list makes it loop, allocating
    // without end.
    const std::string textProblem = levelTextProblem(file.bytes.data(), file.bytes.size());
    if (!textProblem.empty())
        fatalError(levelLine(textProblem));
    // Nothing is written until the whole level has been converted and found complete.
    const std::string problem = importInChild(file.bytes, requiredMeshes);
    if (!problem.empty())
        fatalError(problem);
    if (writeCache)
        writeMeshCache();
    std::cout << "------" << meshCount << " MESHES LOADED------" << std::endl;
}

std::string MeshStorage::importLevel(const std::string& text, const std::vector<std::string>& requiredMeshes)
{
    LevelImportLibrary library;
    const std::string missing = loadLevelImportLibrary(library);
    if (!missing.empty())
        return levelLine("the import library cannot be loaded: " + missing);
    scene = library.importFromMemory(text.data(), static_cast<unsigned int>(text.size()), levelImportFlags, "dae");
    if (!scene || !scene->mRootNode) {
        std::cout << "Error when loading models, maybe the file " << levelPath << " does not exist or is unreadable."
                  << std::endl;
        const char* error = library.errorString();
        const std::string words = error ? error : "";
        return words.empty() ? levelLine("the import library found no scene in it") : words;
    }
    return convertScene(requiredMeshes);
}

std::string MeshStorage::importInChild(const std::string& text, const std::vector<std::string>& requiredMeshes)
{
    int channel[2] = {-1, -1};
    if (pipe2(channel, O_CLOEXEC) != 0)
        return levelLine(std::string("no pipe for the import: ") + std::strerror(errno));
    // Lines printed so far must not be printed again by the child.
    std::cout.flush();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        const std::string cause = std::strerror(errno);
        close(channel[0]);
        close(channel[1]);
        return levelLine("no process for the import: " + cause);
    }
    if (child == 0) {
        // The child: imports and converts, prints the import's lines, hands the meshes over and
        // ends without running anything of the game's (no exit handlers, no window, no sound). A
        // crash leaves no core file behind.
        close(channel[0]);
        const struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const std::string problem = importLevel(text, requiredMeshes);
        const std::string message = problem.empty() ? importedMeshesMessage(meshes, meshCount) : importFailedMessage(problem);
        std::cout.flush();
        const bool sent = writeAll(channel[1], message).empty();
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    const std::string received = readAll(channel[0]);
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return levelLine("the import library crashed on it (" + childEnd(status) + ")");
    const std::string problem = readImportedMeshes(received, meshes, meshCount);
    if (!problem.empty() && !received.empty() && received[0] == importFailedTag)
        return problem;
    if (!problem.empty())
        return levelLine("the import handed over " + problem);
    return {};
}

std::string MeshStorage::convertScene(const std::vector<std::string>& requiredMeshes)
{
    // An incomplete scene holds the import library's placeholders instead of the level.
    if (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)
        return levelLine("the import library found no complete scene in it");
    std::string problem = processNode(scene->mRootNode, 0);
    if (!problem.empty())
        return problem;
    for (const std::string& name : requiredMeshes) {
        if (meshes.count(name) == 0)
            return levelLine("no mesh " + name + ", which the game needs");
    }
    return {};
}

std::string MeshStorage::processNode(const aiNode* node, std::size_t depth)
{
    if (depth > maxLevelNesting)
        return levelLine("nodes nested deeper than " + std::to_string(maxLevelNesting));
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
        if (node->mMeshes[i] >= scene->mNumMeshes)
            return levelLine("node " + printableName(node->mName.C_Str()) + " refers to a mesh that does not exist");
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
        // The import turns a zero-area triangle into a line and splits the lines and points off
        // into meshes of their own under the same node; they must not replace its triangles.
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) {
            std::cout << levelLine("node " + printableName(node->mName.C_Str()) + ": a mesh of points or lines is skipped")
                      << std::endl;
            continue;
        }
        const std::string problem = processMesh(mesh, node);
        if (!problem.empty())
            return problem;
        ++meshCount;
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i) {
        const std::string problem = processNode(node->mChildren[i], depth + 1);
        if (!problem.empty())
            return problem;
    }
    return {};
}

std::string MeshStorage::processMesh(const aiMesh* mesh, const aiNode* node)
{
    const std::string name = node->mName.C_Str();
    // The name becomes the cache file's name: it must stay inside the cache folder.
    const std::string nameProblem = cacheNameProblem(name);
    if (!nameProblem.empty())
        return levelLine("node " + printableName(name) + ": " + nameProblem);
    std::cout << name << ", mesh number " << meshCount << std::endl;
    const std::uint32_t n = mesh->mNumVertices;
    const std::uint32_t m = 3 * mesh->mNumFaces;
    std::cout << "Number of vertices: " << n << std::endl;
    std::cout << "Number of indices: " << m << std::endl;

    // Every face is checked before anything is allocated from the counts.
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        // The triangulation leaves points and lines alone; such a face would leave indices unset.
        if (face.mNumIndices != 3) {
            return "Mesh " + name + ": face " + std::to_string(f) + " has " + std::to_string(face.mNumIndices) +
                   " indices, expected 3";
        }
        for (int k = 0; k < 3; ++k) {
            if (face.mIndices[k] >= n) {
                return "Mesh " + name + ": face " + std::to_string(f) + " has index " + std::to_string(face.mIndices[k]) +
                       ", expected below " + std::to_string(n);
            }
        }
    }

    // Zero-filled: an attribute the mesh lacks reads as zeros, never as stale memory, both on the
    // GPU and in the cache file.
    MeshInfo meshInfo = MeshInfo::allocate(name, n, m);
    float* positions = meshInfo.positions;
    float* normals = meshInfo.normals;
    float* interpolatedNormals = meshInfo.interpolatedNormals;
    float* colors = meshInfo.colors;
    float* uvs = meshInfo.uvs;
    std::uint32_t* indices = meshInfo.indices;

    // Each missing attribute is reported once per mesh (and not at all for a mesh without vertices).
    if (n > 0 && !mesh->HasPositions())
        std::cout << "Couldn't load positions!" << std::endl;
    if (n > 0 && !mesh->HasTextureCoords(0))
        std::cout << "Couldn't load texture coordinats!" << std::endl;
    if (n > 0 && !mesh->HasNormals())
        std::cout << "Couldn't load normals!" << std::endl;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (mesh->HasPositions()) {
            positions[3 * i] = mesh->mVertices[i].x;
            positions[3 * i + 1] = mesh->mVertices[i].y;
            positions[3 * i + 2] = mesh->mVertices[i].z;
        }
        if (mesh->HasTextureCoords(0)) {
            uvs[2 * i] = mesh->mTextureCoords[0][i].x;
            uvs[2 * i + 1] = mesh->mTextureCoords[0][i].y;
        }
        if (mesh->HasNormals()) {
            normals[3 * i] = mesh->mNormals[i].x;
            normals[3 * i + 1] = mesh->mNormals[i].y;
            normals[3 * i + 2] = mesh->mNormals[i].z;
        }
        for (int j = 0; j < 3; ++j)
            colors[3 * i + j] = vertexColor[j];
    }

    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        for (int k = 0; k < 3; ++k)
            indices[3 * f + k] = mesh->mFaces[f].mIndices[k];
    }

    // Assimp's matrix is row-major (a1..a4 is the first row); glm's element [c][r] is column c, row r.
    const aiMatrix4x4& transformation = node->mTransformation;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            meshInfo.modelMatrix[c][r] = transformation[r][c];
    }

    // Without normals the sums are all zero, so every vertex gets (0, 0, 0).
    interpolateNormals(positions, normals, n, interpolatedNormals);

    // The cache file is written with all the others once the whole level is converted; a later
    // mesh of the same name replaces this one there as well.
    meshes.insert_or_assign(name, meshInfo);
    std::cout << "create protoBinary" << std::endl;
    std::cout << "---" << std::endl;
    return {};
}

std::string MeshStorage::levelLine(const std::string& problem) const
{
    return "level: " + levelPath + ": " + problem;
}

void MeshStorage::writeProtoBinary(const MeshInfo& meshInfo) const
{
    std::cout << "create protoBinary" << std::endl;
    writeCacheFiles({&meshInfo});
}

void MeshStorage::writeMeshCache() const
{
    std::vector<const MeshInfo*> files;
    for (const auto& [name, mesh] : meshes)
        files.push_back(&mesh);
    writeCacheFiles(files);
}

void MeshStorage::writeCacheFiles(const std::vector<const MeshInfo*>& files) const
{
    // The cache folder is part of the data folder and is never created here.
    const std::string folder = meshFolder + "protoBinaries/";
    std::vector<std::string> targets;
    for (const MeshInfo* mesh : files) {
        const std::string problem = cacheNameProblem(mesh->name);
        if (!problem.empty()) {
            std::cout << "Error serializing the proto binary output!" << std::endl;
            fatalError("mesh cache: " + folder + ": mesh " + printableName(mesh->name) + ": " + problem);
        }
        targets.push_back(folder + mesh->name + ".txt");
    }
    std::vector<std::string> temporaries;
    const auto fail = [&](const std::string& path, const std::string& cause) {
        for (const std::string& temporary : temporaries)
            std::remove(temporary.c_str());
        std::cout << "Error serializing the proto binary output!" << std::endl;
        fatalError("mesh cache: " + path + ": " + cause);
    };

    // Every file goes to a temporary beside its final name first, written out to the disk...
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat status {};
        if (stat(targets[i].c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            fail(targets[i], "not a regular file");
        std::string bytes;
        if (!meshInfoToProto(*files[i]).SerializeToString(&bytes))
            fail(targets[i], "the mesh cannot be serialised");
        std::string temporary = targets[i] + ".XXXXXX";
        const int fd = mkstemp(temporary.data());
        if (fd < 0)
            fail(targets[i], std::strerror(errno));
        temporaries.push_back(temporary);
        const std::string cause = writeAndSync(fd, bytes);
        if (close(fd) != 0 && cause.empty())
            fail(temporary, std::strerror(errno));
        if (!cause.empty())
            fail(temporary, cause);
        // mkstemp makes the file readable by its owner alone; a cache file is an ordinary data file.
        const mode_t mask = umask(0);
        umask(mask);
        chmod(temporary.c_str(), 0666 & ~mask);
    }
    // ...and only when all of them are there do they replace the old files, one rename each.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::rename(temporaries[i].c_str(), targets[i].c_str()) != 0) {
            const std::string cause = std::strerror(errno);
            temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<std::ptrdiff_t>(i));
            fail(targets[i], cause);
        }
    }
}

void MeshStorage::loadMeshBinaries()
{
    std::cout << "------ LOADING MESH BINARIES------" << std::endl;
    for (const char* fileName : cacheFileNames)
        readProtoBinary(meshFolder + "protoBinaries/" + fileName);
    for (const std::string& name : extraMeshNames)
        readProtoBinary(meshFolder + "protoBinaries/" + name + ".txt");
    std::cout << "------" << meshCount << " MESHES LOADED------" << std::endl;
}

void MeshStorage::readProtoBinary(const std::string& path)
{
    std::cout << path << std::endl;
    // Only a regular file is read: a FIFO in its place would block and a device never end.
    const InputFile file = readInputFile(path, maxCacheFileBytes);
    MeshInfo meshInfo;
    std::string problem = file.status == InputFileStatus::tooLarge ? file.problem() : "cannot be opened";
    std::istringstream bytes(file.bytes);
    if (file.status != InputFileStatus::read || !readMeshCache(bytes, meshInfo, problem)) {
        std::cout << "mesh cache: " << path << ": " << problem << std::endl;
        fatalError("Error reading the proto binary!");
    }
    meshes.insert_or_assign(meshInfo.name, meshInfo);
    ++meshCount;
}
