// The arenas a round can be played in: finding them and reading their descriptions.
#include "Arena.h"

#include "DataFolder.h"
#include "Fatal.h"
#include "InputFile.h"
#include "MeshStorage.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

constexpr std::size_t maxArenaNameLength = 32;
// An arena's description is a few lines.
constexpr std::uint64_t maxArenaTextBytes = 64 * 1024;

// A missing arena.txt is not an error: loadArena then returns the arena with no about text and no
// further pieces.
const char* const arenaFileName = "arena.txt";

} // namespace

// The meshes come out in the order of pieces, which is the order of the piece= lines in arena.txt.
std::vector<std::string> Arena::pieceMeshes() const
{
    std::vector<std::string> meshes;
    for (const ArenaPiece& piece : pieces)
        meshes.push_back(piece.mesh);
    return meshes;
}

bool isArenaName(const std::string& name)
{
    // Refusing the two reserved words means a folder named "random" or "list" can never shadow
    // what --arena does with those words.
    if (name.empty() || name.size() > maxArenaNameLength || name == randomArenaWord || name == listArenaWord)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

const std::vector<std::string>& arenaNames()
{
    // The lambda runs once, on the first call, and the result is kept in a function-local static.
    // A folder added after that is not seen during the run.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        std::error_code error;
        // With the error_code overload, a missing or unreadable Arenas folder just ends the loop.
        // The list is then classic alone.
        for (const auto& entry : std::filesystem::directory_iterator(dataFolder() + "Arenas", error)) {
            const std::string name = entry.path().filename().string();
            // Classic is skipped here because it is inserted separately below, so an
            // "Arenas/classic" folder does not list it twice. Plain files are skipped as well.
            if (name != defaultArenaName && isArenaName(name) && entry.is_directory(error))
                found.push_back(name);
        }
        std::sort(found.begin(), found.end());
        // Inserting after the sort keeps classic first even when a name such as "alpine" sorts
        // before it.
        found.insert(found.begin(), defaultArenaName);
        return found;
    }();
    return names;
}

bool arenaExists(const std::string& name)
{
    const std::vector<std::string>& names = arenaNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string arenaFolder(const std::string& name)
{
    if (name == defaultArenaName)
        return dataFolder() + "Meshfiles/";
    return dataFolder() + "Arenas/" + name + "/";
}

std::string readArenaText(const std::string& text, const std::string& path, Arena& outArena)
{
    std::string about;
    std::vector<ArenaPiece> pieces;
    const std::vector<std::string>& fixed = levelMeshNames();
    std::istringstream lines(text);
    std::string line;
    // The counter includes blank and # lines, so each message gives the line's real number in the
    // file.
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = "arena: " + path + ": line " + std::to_string(number) + ": ";
        if (line.empty() || line[0] == '#')
            continue;
        // A later about= line replaces an earlier one.
        if (line.compare(0, 6, "about=") == 0) {
            about = line.substr(6);
            continue;
        }
        if (line.compare(0, 6, "piece=") != 0)
            return where + "expected about=TEXT or piece=MESH TEXTURE";
        std::istringstream words(line.substr(6));
        ArenaPiece piece;
        std::string more;
        // Exactly two words are needed: "piece=rock" and "piece=rock stone extra" are both
        // refused.
        if (!(words >> piece.mesh >> piece.texture) || (words >> more))
            return where + "expected piece=MESH TEXTURE";
        const std::string nameProblem = cacheNameProblem(piece.mesh);
        if (!nameProblem.empty())
            return where + "mesh " + printableName(piece.mesh) + ": " + nameProblem;
        if (std::find(fixed.begin(), fixed.end(), piece.mesh) != fixed.end())
            return where + "mesh " + piece.mesh + " is one of the pieces every arena has";
        const bool twice = std::any_of(pieces.begin(), pieces.end(),
                                       [&piece](const ArenaPiece& other) { return other.mesh == piece.mesh; });
        if (twice)
            return where + "piece " + piece.mesh + " is named twice";
        pieces.push_back(piece);
    }
    // outArena is written only after every line has passed, so a refused file leaves it untouched.
    outArena.about = about;
    outArena.pieces = pieces;
    return {};
}

Arena loadArena(const std::string& name)
{
    Arena arena;
    arena.name = name;
    arena.folder = arenaFolder(name);
    const std::string path = arena.folder + arenaFileName;
    const InputFile file = readInputFile(path, maxArenaTextBytes);
    if (file.status == InputFileStatus::missing)
        return arena;
    // Any failure other than a missing file, such as a file over 64 KB, ends the game.
    if (file.status != InputFileStatus::read)
        fatalError("arena: " + path + ": " + file.problem());
    const std::string problem = readArenaText(file.bytes, path, arena);
    if (!problem.empty())
        fatalError(problem);
    return arena;
}
