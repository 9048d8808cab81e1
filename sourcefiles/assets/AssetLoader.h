// Turns the game's shader and image files into OpenGL objects.
#pragma once

#include "DataFolder.h"
#include "Gl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Loads shaders (failures end the game) and textures (failures print a line and the game goes
// on). Holds only its two folders, so any number of loads may share one loader; it keeps no
// record of what it made: shader, program and texture ids belong to the caller. (The file a
// shader came from is remembered only to name it when its program does not link, and the bytes
// the textures take, for their budget.)
// Every operation needs the game's current OpenGL context.
class AssetLoader {
public:
    // shaders and programs
    // Reads the file (relative to shaderFolder) into a shader for the stage (GL_VERTEX_SHADER or
    // GL_FRAGMENT_SHADER) and compiles it, unless a program the cache keeps was linked from the
    // same text (linkShaders then compiles it if it must); never returns 0.
    GLuint loadShader(GLenum shaderType, const std::string& fileName) const;
    // Links the two shaders into a program (linkShaders) and deletes them; never returns 0.
    GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader) const;
    // loadShader for both files, then linkProgram.
    GLuint createProgram(const std::string& vertexFileName, const std::string& fragmentFileName) const;

    // textures
    // Fills a texture the caller generated from an image (relative to textureFolder): 2D with
    // repeat wrapping, trilinear filtering and mipmaps; leaves it bound to GL_TEXTURE_2D. An RGBA
    // image that is white wherever it is not transparent is kept as its alpha alone (GL_R8), with
    // a swizzle that samples it as white with that alpha: a quarter of the memory.
    void loadTexture2D(GLuint texture, const std::string& fileName) const;
    // The same from the image's first row as a 1D texture with nearest filtering and no mipmaps.
    void loadTexture1D(GLuint texture, const std::string& fileName) const;
    // A new 2D texture from a DXT1/DXT3/DXT5 DDS file (path used as given); 0 when the file
    // cannot be opened or is not such a file. Only levels held completely by the file are uploaded.
    GLuint loadDDS(const char* path) const;

    std::string shaderFolder = dataFolder() + "Shaderfiles/";   // ends in "/"; "Quorvel/Shaderfiles/" unless the data lives elsewhere
    std::string textureFolder = dataFolder() + "Texturefiles/"; // ends in "/"; likewise
};

// Links the program from the two shaders attached to it, with the fragment output colourOutput
// bound to location 0 when one is named: from the binary the program cache keeps for the pair
// (ProgramCache.h) when there is one the driver takes, else from the shaders' texts, compiling
// first a shader that loadShader left to the cache (a compile failure ends the game as in
// loadShader), and then keeping the program's binary for the next start. Whether the program is
// linked; a caller that gets false reports through failShaderLink.
bool linkShaders(GLuint program, GLuint vertexShader, GLuint fragmentShader, const char* colourOutput = nullptr);

// Compiles a shader made by loadShader; a failure ends the game with "Failed to compile shader: "
// and the file's name, then the log.
void compileShader(GLuint shader);

// Ends the game for a program that did not link: one line naming the two shaders' files (as
// loadShader read them), then "Failed to link shader program" and the program's log. Every place
// that links a program reports through it.
[[noreturn]] void failShaderLink(GLuint program, GLuint vertexShader, GLuint fragmentShader);

// The bytes every texture decoded so far takes, as counted against textureBudgetBytes (see
// ImageHeader.h): textures stay for the whole run, so a texture that does not fit in what is left
// is refused with its line and the checker pattern.
std::uint64_t texturesDecoded();

// DXT-compressed DDS files: the header fields the loader uses, and which mipmap levels the file's
// data hold. Pure arithmetic on the file's bytes, no GL calls: the sizes in a header are not trusted.
struct DdsHeader {
    GLenum format = 0;              // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, ..._DXT3_EXT or ..._DXT5_EXT
    std::uint32_t blockSize = 0;    // bytes per 4 x 4 block: 8 for DXT1, 16 for DXT3 and DXT5
    std::uint32_t width = 0;        // of level 0, pixels
    std::uint32_t height = 0;       // of level 0, pixels
    std::uint32_t linearSize = 0;   // bytes of level 0 as the header claims
    std::uint32_t mipMapCount = 0;  // levels as the header claims
};

// One level as it goes to glCompressedTexImage2D.
struct DdsLevel {
    std::uint32_t width = 0;        // pixels
    std::uint32_t height = 0;       // pixels
    std::uint64_t offset = 0;       // bytes from the start of the level data
    std::uint64_t size = 0;         // bytes: whole 4 x 4 blocks
};

// "DDS " and the 124-byte header: the level data start right after them.
constexpr std::size_t ddsFileHeaderSize = 128;

// A chain of 32-bit sizes halves down to 1 x 1 in at most 32 levels; a longer chain only repeats
// 1 x 1 levels that no OpenGL texture can take, so no more are laid out.
constexpr std::uint32_t ddsMaxLevels = 32;

// Decodes the first `size` bytes of a file; false unless they hold the whole header, the magic is
// "DDS " and the FourCC is DXT1, DXT3 or DXT5.
bool parseDDSHeader(const std::uint8_t* data, std::size_t size, DdsHeader& outHeader);

// The level data the loader reads: twice the linear size when there is a mipmap chain, the linear
// size otherwise, but never more than the `available` bytes after the header.
std::uint64_t ddsDataSize(const DdsHeader& header, std::uint64_t available);

// The levels, from level 0 on, that `dataSize` bytes of level data hold completely, back to back.
// Each level halves the one before (never below 1); a level smaller than 4 x 4 still takes a
// whole block. The chain ends at the header's count, at ddsMaxLevels, or at the first level the
// data do not hold completely; a header of 0 x 0 pixels has no levels.
std::vector<DdsLevel> layoutDDSLevels(const DdsHeader& header, std::uint64_t dataSize);
