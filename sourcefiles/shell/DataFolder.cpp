// Where the game's data lives.
#include "DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A function-local static, so the prefix exists on first use whatever order start-up code runs in;
// setDataFolder writes it and dataFolder reads it.
std::string& currentDataFolder()
{
    static std::string folder = "Quorvel/";
    return folder;
}

// Empty stays empty rather than becoming "/", the file system root; "data" becomes "data/".
std::string withSlash(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

// Whether the path lies in the folder (or is it), both made absolute and free of "." and "..";
// links in the folder's path are resolved as far as they exist, as the executable's path from
// /proc/self/exe already is.
bool liesIn(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return false;
    std::error_code error;
    const fs::path inner = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return false;
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error)
        return false;
    // Compares whole components, not characters: for the folder "/a/build/", "/a/build/bin/game"
    // matches "/", "a" and "build", but "/a/buildx/game" fails at "buildx".
    auto part = inner.begin();
    for (const fs::path& name : outer) {
        if (name.empty())
            continue;  // the trailing slash of "build/"
        if (part == inner.end() || *part != name)
            return false;
        ++part;
    }
    return true;
}

} // namespace

const std::string& dataFolder()
{
    return currentDataFolder();
}

void setDataFolder(const std::string& folder)
{
    currentDataFolder() = withSlash(folder);
}

bool holdsGameData(const std::string& folder)
{
    // Without this, an empty name would make the paths below plain relative names, and the working
    // directory itself would be tested.
    if (folder.empty())
        return false;
    for (const char* part : {"Audiofiles", "Meshfiles", "Shaderfiles", "Texturefiles"}) {
        std::error_code error;
        // The error_code form turns a permission or lookup failure into "not a directory" instead
        // of an exception.
        if (!fs::is_directory(fs::path(folder) / part, error))
            return false;
    }
    return true;
}

std::vector<std::string> dataFolderCandidates(const char* environmentFolder, const std::string& executable,
                                              const std::string& sourceData, const std::string& buildFolder)
{
    std::vector<std::string> candidates;
    if (environmentFolder && *environmentFolder)
        candidates.push_back(withSlash(environmentFolder));
    candidates.push_back("Quorvel/");
    if (!executable.empty()) {
        // Lexical only, no links resolved: "/usr/bin/quorvel" gives "/usr/bin/../share/quorvel",
        // then "/usr/share/quorvel/".
        const fs::path beside = fs::path(executable).parent_path() / ".." / "share" / "quorvel";
        candidates.push_back(withSlash(beside.lexically_normal().string()));
    }
    // liesIn also refuses an empty executable path, so an unknown location never adds the source
    // tree.
    if (!sourceData.empty() && liesIn(executable, buildFolder))
        candidates.push_back(withSlash(sourceData));
    return candidates;
}

std::string findDataFolder(const std::vector<std::string>& candidates)
{
    for (const std::string& candidate : candidates) {
        if (holdsGameData(candidate))
            return candidate;
    }
    return "";
}

std::string playerPath(const char* variable, const char* belowHome, const std::string& rest)
{
    const char* folder = std::getenv(variable);
    // With HOME "/home/p", below ".cache" and rest "/quorvel/x", an unset or relative variable
    // gives "/home/p/.cache/quorvel/x".
    if (folder && folder[0] == '/')
        return std::string(folder) + rest;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/" + belowHome + rest;
    return "";
}
