// Where the game's data lives.
#include "DataFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string& currentDataFolder()
{
    static std::string folder = "Quorvel/";
    return folder;
}

std::string withSlash(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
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
    if (folder.empty())
        return false;
    for (const char* part : {"Audiofiles", "Meshfiles", "Shaderfiles", "Texturefiles"}) {
        std::error_code error;
        if (!fs::is_directory(fs::path(folder) / part, error))
            return false;
    }
    return true;
}

std::vector<std::string> dataFolderCandidates(const char* environmentFolder, const std::string& executable,
                                              const std::string& sourceData)
{
    std::vector<std::string> candidates;
    if (environmentFolder && *environmentFolder)
        candidates.push_back(withSlash(environmentFolder));
    candidates.push_back("Quorvel/");
    if (!executable.empty()) {
        const fs::path beside = fs::path(executable).parent_path() / ".." / "share" / "quorvel";
        candidates.push_back(withSlash(beside.lexically_normal().string()));
    }
    if (!sourceData.empty())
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
