// Damaged data files against the built game, one table per reader: each bad input ends in one line
// that names the file and what is wrong (exit 255), or in the game's own fallback; never in a
// signal, a hang, a GL error on every frame, or a changed cache file.
#include "MeshInfoProto.pb.h"
#include "PngFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string cacheFolder = "Quorvel/Meshfiles/protoBinaries/";
const std::string defaultSettings = "width=640\nheight=360\nfullscreen=false\ndebug=false\nloadBinaries=true\n";
const std::string importSettings = "width=640\nheight=360\nfullscreen=false\ndebug=false\nloadBinaries=false\n";

struct Row {
    const char* label;
    std::string settings;                                // the whole settings file
    std::function<void(const std::string& dir)> prepare; // damages the scratch data folder
    int exitCode;
    std::vector<std::string> lines;                      // each the start of an output line, in this order
    std::string runPrefix = "";                          // shell words before the game, such as a ulimit
    std::string absent = "";                             // a text the output must not hold, when not empty
};

// Every regular file of the data folder's mesh cache, to prove that a failure changed nothing.
std::map<std::string, std::string> snapshotCache(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir + "/" + cacheFolder))
        files[entry.path().filename().string()] = entry.is_regular_file() ? testsupport::readFile(entry.path().string()) : "";
    return files;
}

void expectLinesInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    std::size_t at = 0;
    for (const std::string& line : lines) {
        std::size_t found = output.rfind(line, 0) == 0 && at == 0 ? 0 : output.find("\n" + line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n--- output ---\n" << output;
        at = found + 1;
    }
}

// Runs the game for two frames on a fresh copy of the data folder damaged by each row.
void runRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string dir = testsupport::useScratchDataFolder();
        testsupport::useRepositoryDataFolder();
        testsupport::writeFile(dir + "/Quorvel/config.txt", row.settings);
        row.prepare(dir);
        const auto cacheBefore = snapshotCache(dir);
        const testsupport::RunResult run = testsupport::runCommand(
            row.runPrefix + "timeout 120 " + testsupport::gameBinary() + " --frames 2", dir);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
        expectLinesInOrder(run.output, row.lines);
        if (!row.absent.empty()) {
            EXPECT_EQ(run.output.find(row.absent), std::string::npos) << run.output;
        }
        EXPECT_EQ(run.output.find("An OpenGl Error has occured!"), std::string::npos) << run.output;
        // Nothing the player did not ask for changes: the cache is as it was, byte for byte.
        EXPECT_EQ(snapshotCache(dir), cacheBefore);
        EXPECT_FALSE(fs::exists(dir + "/Escape.txt"));
        EXPECT_FALSE(fs::exists(dir + "/Quorvel/Escape.txt"));
        fs::remove_all(dir);
    }
}

// A JPEG start and baseline frame header claiming a 3-component image of this size, then its end.
std::string jpegHeaderOnly(std::uint16_t width, std::uint16_t height)
{
    std::string frame("\xFF\xD8\xFF\xC0\x00\x11\x08", 7);
    frame += {static_cast<char>(height >> 8), static_cast<char>(height), static_cast<char>(width >> 8), static_cast<char>(width)};
    return frame + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
}

// The shipped cache file of a mesh, edited.
void editCacheFile(const std::string& dir, const std::string& name, const std::function<void(proto::MeshInfoProto&)>& edit)
{
    const std::string path = dir + "/" + cacheFolder + name + ".txt";
    proto::MeshInfoProto message;
    ASSERT_TRUE(message.ParseFromString(testsupport::readFile(path)));
    edit(message);
    testsupport::writeFile(path, message.SerializePartialAsString());
}

// The shipped level file, edited as text.
void editLevel(const std::string& dir, const std::function<void(std::string&)>& edit)
{
    const std::string path = dir + "/Quorvel/Meshfiles/level.dae";
    std::string text = testsupport::readFile(path);
    edit(text);
    testsupport::writeFile(path, text);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    text = std::regex_replace(text, std::regex(from), to);
}

// Puts something that is not a regular file in the data file's place.
std::function<void(const std::string& dir)> replaceWith(const std::string& file, const std::function<void(const std::string& path)>& make)
{
    return [file, make](const std::string& dir) {
        fs::remove(dir + "/" + file);
        make(dir + "/" + file);
    };
}

void makeFifo(const std::string& path)
{
    mkfifo(path.c_str(), 0600);
}

std::function<void(const std::string& path)> linkTo(const std::string& target)
{
    return [target](const std::string& path) { fs::create_symlink(target, path); };
}

} // namespace

// The window sizes the game cannot draw end the start-up before anything is drawn: the window
// library's assertion, the display server's error, stack smashing in the driver or a GL error on
// every frame were the faults. A settings file that is not a regular file is read as missing.
TEST(BadData, SettingsFile)
{
    const auto size = [](const std::string& width, const std::string& height) {
        return "width=" + width + "\nheight=" + height + "\nloadBinaries=true\n";
    };
    const auto nothing = [](const std::string&) {};
    const std::string settings = "config: Quorvel/config.txt: ";
    const std::string cannotOpen = "config: Quorvel/config.txt: cannot be opened, using the default settings";
    const std::vector<Row> rows = {
        {"negative width", size("-5", "360"), nothing, 255,
         {settings + "width=-5 is out of range, expected 4 to 8192", "Failed to open window"}},
        {"smallest int", size("-2147483648", "360"), nothing, 255,
         {settings + "width=-2147483648 is out of range, expected 4 to 8192", "Failed to open window"}},
        {"a multiple of 65536", size("640", "65536"), nothing, 255,
         {settings + "height=65536 is out of range, expected 4 to 8192", "Failed to open window"}},
        {"99999 on both sides", size("99999", "99999"), nothing, 255,
         {settings + "width=99999 is out of range, expected 4 to 8192", "Failed to open window"}},
        {"largest int", size("2147483647", "360"), nothing, 255,
         {settings + "width=2147483647 is out of range, expected 4 to 8192", "Failed to open window"}},
        {"3 pixels: the quarter-size targets would be empty", size("640", "3"), nothing, 255,
         {settings + "height=3 is out of range, expected 4 to 8192", "Failed to open window"}},
        {"16384 on both sides", size("16384", "16384"), nothing, 255,
         {settings + "width=16384 is out of range, expected 4 to 8192", "Failed to open window"}},
        {"4 x 4 is drawn", size("4", "4"), nothing, 0, {"------FINISHED INITIALIZATION------", "Bye, see you around!"}},
        {"a folder", "", [](const std::string& dir) {
             fs::remove(dir + "/Quorvel/config.txt");
             fs::create_directory(dir + "/Quorvel/config.txt");
         }, 0, {cannotOpen, "Bye, see you around!"}},
        {"a FIFO", "", [](const std::string& dir) {
             fs::remove(dir + "/Quorvel/config.txt");
             mkfifo((dir + "/Quorvel/config.txt").c_str(), 0600);
         }, 0, {cannotOpen, "Bye, see you around!"}},
        {"an endless device", "", [](const std::string& dir) {
             fs::remove(dir + "/Quorvel/config.txt");
             fs::create_symlink("/dev/zero", dir + "/Quorvel/config.txt");
         }, 0, {cannotOpen, "Bye, see you around!"}},
        // Read with the carriage returns, botLevel=hard and seats=cccc were refused.
        {"Windows line ends", "width=640\r\nheight=360\r\nloadBinaries=true\r\nseats=cccc\r\nbotLevel=hard\r\n", nothing,
         0, {"Seats: cccc", "Bot Level: hard", "------FINISHED INITIALIZATION------", "Bye, see you around!"}, "",
         settings},
        // atoi's 0 muted the game without a word.
        {"an empty volume", defaultSettings + "volume=\n", nothing, 0,
         {settings + "volume=: expected a whole number from 0 to 100; playing at 100", "Bye, see you around!"}},
        {"a volume in hexadecimal", defaultSettings + "volume=0x10\n", nothing, 0,
         {settings + "volume=0x10: expected a whole number from 0 to 100; playing at 100", "Bye, see you around!"}},
        // The value was taken for a width line: width=0, and the game refused to start.
        {"seats named like a setting", defaultSettings + "seats=width\n", nothing, 0,
         {"Seats: width", settings + "seats=width: ", "Bye, see you around!"}},
    };
    runRows(rows);
}

// The controller mappings are read like the settings: a FIFO hung the start-up, a link to
// /dev/urandom printed "line ignored" forever and one to /dev/zero grew past 5 GB.
TEST(BadData, ControllerMappingsFile)
{
    const std::string file = "Quorvel/gamecontrollerdb.txt";
    const std::string notRegular = "controller mappings: " + file + ": not a regular file; no mappings loaded";
    const std::vector<Row> rows = {
        {"a FIFO", defaultSettings, replaceWith(file, makeFifo), 0, {notRegular, "Bye, see you around!"}},
        {"an endless device", defaultSettings, replaceWith(file, linkTo("/dev/urandom")), 0,
         {notRegular, "Bye, see you around!"}},
        {"a device of zeros", defaultSettings, replaceWith(file, linkTo("/dev/zero")), 0,
         {notRegular, "Bye, see you around!"}},
    };
    runRows(rows);
}

// Image headers are checked before the image library decodes the file: its 32-bit size arithmetic
// overflowed a heap buffer, and a huge JPEG took gigabytes and crashed. The texture falls back to
// the checker pattern with a line naming the file.
TEST(BadData, TextureFiles)
{
    const auto replace = [](const std::string& name, const std::string& contents) {
        return [name, contents](const std::string& dir) { testsupport::writeFile(dir + "/Quorvel/Texturefiles/" + name, contents); };
    };
    const std::vector<Row> rows = {
        {"PNG claiming 65536 x 21846", defaultSettings, replace("fire1.png", testsupport::pngHeaderOnly(65536, 21846)), 0,
         {"texture: Quorvel/Texturefiles/fire1.png: 65536 x 21846 pixels, expected at most ", "Bye, see you around!"}},
        {"JPEG claiming 60000 x 60000", defaultSettings, replace("concrete.jpg", jpegHeaderOnly(60000, 60000)), 0,
         {"texture: Quorvel/Texturefiles/concrete.jpg: 60000 x 60000 pixels, expected at most ", "Bye, see you around!"}},
        {"JPEG claiming 20000 x 20000", defaultSettings, replace("cow.jpg", jpegHeaderOnly(20000, 20000)), 0,
         {"texture: Quorvel/Texturefiles/cow.jpg: 20000 x 20000 pixels, expected at most ", "Bye, see you around!"}},
        {"a folder", defaultSettings,
         [](const std::string& dir) {
             fs::remove(dir + "/Quorvel/Texturefiles/bricks.jpg");
             fs::create_directory(dir + "/Quorvel/Texturefiles/bricks.jpg");
         },
         0, {"texture: Quorvel/Texturefiles/bricks.jpg: not a regular file", "Bye, see you around!"}},
        {"cut in half", defaultSettings,
         [](const std::string& dir) {
             const std::string path = dir + "/Quorvel/Texturefiles/warning.jpg";
             const std::string whole = testsupport::readFile(path);
             testsupport::writeFile(path, whole.substr(0, whole.size() / 2));
         },
         0, {"Bye, see you around!"}},
        // A small file took a gigabyte decoded: 16 bits a channel at the largest side the game draws.
        {"16-bit PNG of 8192 x 8192", defaultSettings, replace("fire1.png", testsupport::pngHeaderOnly(8192, 8192, 16, 6)), 0,
         {"texture: Quorvel/Texturefiles/fire1.png: 8192 x 8192 pixels take 512 MB decoded, more than the ",
          "Bye, see you around!"}},
        // Each fits on its own; together they pass the budget for all textures, so the second is refused.
        {"two textures of 4096 x 4096", defaultSettings,
         [replace](const std::string& dir) {
             replace("concrete.jpg", testsupport::blackPng(4096, 4096))(dir);
             replace("cow.jpg", testsupport::blackPng(4096, 4096))(dir);
         },
         0,
         {"texture: Quorvel/Texturefiles/cow.jpg: 4096 x 4096 pixels take 64 MB decoded, more than the ",
          "Bye, see you around!"},
         "", "texture: Quorvel/Texturefiles/concrete.jpg"},
    };
    runRows(rows);
}

// A shader path that is a folder threw an uncaught exception; it is a missing shader.
TEST(BadData, ShaderFiles)
{
    const std::vector<Row> rows = {
        {"a folder", defaultSettings,
         [](const std::string& dir) {
             fs::remove(dir + "/Quorvel/Shaderfiles/depthmap.vert");
             fs::create_directory(dir + "/Quorvel/Shaderfiles/depthmap.vert");
         },
         255, {"Failed to open shader: depthmap.vert"}},
        {"a FIFO", defaultSettings, replaceWith("Quorvel/Shaderfiles/depthmap.vert", makeFifo), 255,
         {"Failed to open shader: depthmap.vert"}},
        // The log alone did not say which program failed.
        {"compiles but does not link", defaultSettings,
         [](const std::string& dir) {
             testsupport::writeFile(dir + "/Quorvel/Shaderfiles/depthmap.frag",
                                    "#version 330 core\nvoid missingDepth();\nvoid main() { missingDepth(); }\n");
         },
         255,
         {"shader: Quorvel/Shaderfiles/depthmap.vert and Quorvel/Shaderfiles/depthmap.frag do not link into a program",
          "Failed to link shader program"}},
        {"the cel shading does not link", defaultSettings,
         [](const std::string& dir) {
             testsupport::writeFile(dir + "/Quorvel/Shaderfiles/celShadingWithContours.frag",
                                    "#version 330 core\nvec4 missingShade();\nout vec4 fragColor;\n"
                                    "void main() { fragColor = missingShade(); }\n");
         },
         255,
         {"shader: Quorvel/Shaderfiles/celShadingWithContours.vert and Quorvel/Shaderfiles/celShadingWithContours.frag "
          "do not link into a program",
          "Failed to link shader program"}},
    };
    runRows(rows);
}

// A cache file that passed the reader with less than a triangle crashed the physics library.
TEST(BadData, MeshCacheFiles)
{
    const std::string ground = cacheFolder + "Ground.txt";
    const std::vector<Row> rows = {
        {"index count 2", defaultSettings,
         [](const std::string& dir) {
             editCacheFile(dir, "Ground", [](proto::MeshInfoProto& m) {
                 m.set_indexcount(2);
                 m.mutable_indices()->Truncate(2);
             });
         },
         255, {ground, "mesh cache: " + ground + ": index count 2 is not a multiple of 3", "Error reading the proto binary!"}},
        {"no vertices and no indices", defaultSettings,
         [](const std::string& dir) {
             editCacheFile(dir, "Ground", [](proto::MeshInfoProto& m) {
                 m.set_vertexcount(0);
                 m.set_indexcount(0);
                 for (auto* field : {m.mutable_positions(), m.mutable_normals(), m.mutable_interpolatednormals(),
                                     m.mutable_colors(), m.mutable_uvs()})
                     field->Clear();
                 m.clear_indices();
             });
         },
         255, {"physics: mesh Ground: no triangles, expected at least one for its collision shape"}},
        {"a FIFO", defaultSettings,
         [](const std::string& dir) {
             fs::remove(dir + "/" + cacheFolder + "Ground.txt");
             mkfifo((dir + "/" + cacheFolder + "Ground.txt").c_str(), 0600);
         },
         255, {"mesh cache: " + ground + ": cannot be opened", "Error reading the proto binary!"}},
    };
    runRows(rows);
}

// The import writes the cache all at once or not at all: a level that fails on its last mesh, a
// full disk, a node name that climbs out of the cache folder, an incomplete scene or one nested too
// deep for the import library all leave every cache file as it was.
TEST(BadData, LevelFile)
{
    const std::string level = "level: Quorvel/Meshfiles/level.dae: ";
    const std::vector<Row> rows = {
        {"the last node's name climbs out of the cache folder", importSettings,
         [](const std::string& dir) { editLevel(dir, [](std::string& t) { replaceAll(t, "id=\"TestObject\"", "id=\"../../Escape\""); }); },
         255, {level + "node \"../../Escape\": a name holding a slash or backslash cannot name a cache file"}},
        {"no mesh instances", importSettings,
         [](const std::string& dir) { editLevel(dir, [](std::string& t) { replaceAll(t, "<instance_geometry[^]*?</instance_geometry>", ""); }); },
         255, {level + "the import library found no complete scene in it"}},
        {"nodes nested 10000 deep", importSettings,
         [](const std::string& dir) {
             editLevel(dir, [](std::string& t) {
                 std::string deep;
                 for (int i = 0; i < 10000; ++i)
                     deep += "<node>";
                 for (int i = 0; i < 10000; ++i)
                     deep += "</node>";
                 replaceAll(t, "<node id=\"TestObject\" name=\"TestObject\" type=\"NODE\">", "$&" + deep);
             });
         },
         255, {level + "elements nested 10004 deep, expected at most 256"}},
        // The import library looped on it, taking gigabytes until the process was killed.
        {"a stray character in an index list", importSettings,
         [](const std::string& dir) { editLevel(dir, [](std::string& t) { replaceAll(t, "<p>0 ", "<p>0 \xCF "); }); },
         255, {level + "element <p> holds the character \"\xCF\", expected only whole numbers"}},
        // Every file write beyond 8 KB fails, as on a full disk, once the small files are written.
        {"a full disk", importSettings, [](const std::string&) {}, 255,
         {"Error serializing the proto binary output!", "mesh cache: " + cacheFolder}, "trap '' XFSZ; ulimit -f 16; "},
        // The import library opened it and waited for a writer, after "------LOADING MESHES------".
        {"a FIFO", importSettings, replaceWith("Quorvel/Meshfiles/level.dae", makeFifo), 255,
         {"------LOADING MESHES------", "Error when loading models, maybe the file Quorvel/Meshfiles/level.dae",
          level + "not a regular file"}},
        // The import library crashed on it: the player saw only "Segmentation fault".
        {"a misspelt count attribute", importSettings,
         [](const std::string& dir) {
             editLevel(dir, [](std::string& t) { replaceAll(t, "<float_array id=\"Ground-positions-array\" count=", "<float_array id=\"Ground-positions-array\" cuont="); });
         },
         255, {"------LOADING MESHES------", level + "the import library crashed on it ("}},
    };
    runRows(rows);
}

// A damaged arena folder is refused like the level: one line naming the file and what is wrong.
TEST(BadData, ArenaFolders)
{
    const std::string folder = "Quorvel/Arenas/bridge/";
    const std::string settings = defaultSettings + "arena=bridge\n";
    const std::string importing = importSettings + "arena=bridge\n";
    const auto writeDescription = [folder](const std::string& text) {
        return [folder, text](const std::string& dir) { testsupport::writeFile(dir + "/" + folder + "arena.txt", text); };
    };
    const std::vector<Row> rows = {
        {"a line arena.txt does not know", settings, writeDescription("about=Two islands\nislands=2\n"), 255,
         {"arena: " + folder + "arena.txt: line 2: expected about=TEXT or piece=MESH TEXTURE"}},
        {"arena.txt is a FIFO", settings, replaceWith(folder + "arena.txt", makeFifo), 255,
         {"arena: " + folder + "arena.txt: not a regular file"}},
        {"a piece's cache file is missing", settings,
         [folder](const std::string& dir) { fs::remove(dir + "/" + folder + "protoBinaries/Pylon.txt"); }, 255,
         {folder + "protoBinaries/Pylon.txt", "mesh cache: " + folder + "protoBinaries/Pylon.txt: cannot be opened",
          "Error reading the proto binary!"}},
        {"a piece the level does not have", importing, writeDescription("piece=Rock concrete.jpg\n"), 255,
         {"level: " + folder + "level.dae: no mesh Rock, which the game needs"}},
        {"no level file", importing, [folder](const std::string& dir) { fs::remove(dir + "/" + folder + "level.dae"); },
         255, {"Error when loading models, maybe the file " + folder + "level.dae does not exist or is unreadable."}},
    };
    runRows(rows);
}

// Every fixed message of the sound reader is preceded by a line naming the file and what is wrong.
TEST(BadData, SoundFiles)
{
    const std::string boing = "Quorvel/Audiofiles/Collision/Boing1.wav";
    const auto edit = [boing](std::size_t offset, const std::string& bytes) {
        return [boing, offset, bytes](const std::string& dir) {
            std::string wav = testsupport::readFile(dir + "/" + boing);
            wav.replace(offset, bytes.size(), bytes);
            testsupport::writeFile(dir + "/" + boing, wav);
        };
    };
    const std::vector<Row> rows = {
        {"24 bits", defaultSettings, edit(34, std::string("\x18\x00", 2)), 255,
         {"sound: " + boing + ": expected 8 or 16 bits, found 24", "Error in SoundFile: Wrong BitPerSample"}},
        {"3 channels", defaultSettings, edit(22, std::string("\x03\x00", 2)), 255,
         {"sound: " + boing + ": expected 1 or 2 channels, found 3", "Error in SoundFile: Wrong BitPerSample"}},
        {"not RIFF", defaultSettings, edit(0, "RIFX"), 255,
         {"sound: " + boing + ": expected \"RIFF\" at byte 0", "Error in SoundFile: No RIFF"}},
        {"a LIST chunk before the data", defaultSettings, edit(36, "LIST"), 255,
         {"sound: " + boing + ": expected \"data\" at byte 36, right after a 16-byte fmt chunk", "Error in SoundFile: not data"}},
        // The sound reader waited for a writer before the window opened.
        {"a FIFO", defaultSettings, replaceWith(boing, makeFifo), 255,
         {"sound: " + boing + ": not a regular file", "Error in SoundFile: Couldn't load sound file " + boing}},
    };
    runRows(rows);
}
