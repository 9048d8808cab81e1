// Turns the game's shader and image files into OpenGL objects.
#include "AssetLoader.h"

#include "Fatal.h"
#include "InputFile.h"
#include "MipChain.h"
#include "ProgramCache.h"
#include "TexturePreload.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <vector>
#include <unistd.h>

namespace {

// A shader is a page or two of text.
constexpr std::uint64_t maxShaderFileBytes = std::uint64_t(1) << 20;
// A DDS file no larger than this is read whole.
constexpr std::uint64_t maxDdsFileBytes = std::uint64_t(64) << 20;

// What every texture decoded so far takes (see textureBudgetBytes); textures are kept for the
// whole run, so it only grows.
std::uint64_t texturesDecodedBytes = 0;

// The file each shader was read from: its path for the message of a program that does not link,
// its name as asked for to compile it late (linkShaders).
struct ShaderFile {
    std::string path;
    std::string name;
};
std::map<GLuint, ShaderFile>& shaderFiles()
{
    static std::map<GLuint, ShaderFile> files;
    return files;
}

// The texture keeps the image library's format, except that OpenGL accepts BGR and BGRA only as
// pixel layouts, not as internal formats: they are stored as RGB and RGBA. This also makes a
// missing texture visible: after a failed load the library's current image is its own BGR
// checker pattern.
GLint internalFormatOf(int format)
{
    if (format == GL_BGR)
        return GL_RGB;
    if (format == GL_BGRA)
        return GL_RGBA;
    return format;
}

// Every level below level 0 of the bound GL_TEXTURE_2D, as the image brings them (see MipChain.h:
// made on the processor, the renderer compiles no blit shaders for them at start-up), or left to
// glGenerateMipmap for an image whose levels the processor does not make.
void uploadLevelsBelow(const TextureImage& image, GLint internalFormat, GLenum format)
{
    if (image.generateMipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    GLint level = 1;
    for (const MipLevel& mip : image.levelsBelow)
        glTexImage2D(GL_TEXTURE_2D, level++, internalFormat, mip.width, mip.height, 0, format, GL_UNSIGNED_BYTE,
                     mip.texels.data());
}

// An image white wherever it is not transparent is kept as its alpha alone, one byte a texel
// instead of four, and the texture's swizzle reads it as white with that alpha: sampled (and
// filtered, and mipmapped) the same.
void uploadAsAlpha(const TextureImage& image)
{
    const GLint whiteWithAlpha[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, whiteWithAlpha);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE, image.alpha.data());
    uploadLevelsBelow(image, GL_R8, GL_RED);
}

// Rows are tightly packed in the image.
void setTightUnpacking()
{
    glPixelStorei(GL_UNPACK_SWAP_BYTES, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// The image for a texture: the one decoded ahead when start-up has it (TexturePreload.h), else
// decoded now against the context's largest texture. Either way what decoding had to say is
// printed now, and the image's bytes are counted against the budget.
TextureImage textureImageFor(const std::string& path, bool mipmapped)
{
    std::optional<TextureImage> image = takePreloadedTexture(path, mipmapped, texturesDecodedBytes);
    if (!image) {
        GLint maxTextureSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        image = prepareTextureImage(path, mipmapped, maxTextureSize, texturesDecodedBytes);
    }
    if (!image->consoleLines.empty())
        std::cout << image->consoleLines << std::flush;
    texturesDecodedBytes += image->decodedBytes;
    return std::move(*image);
}

const void* pixelsOf(const TextureImage& image)
{
    return image.hasPixels ? image.pixels.data() : nullptr;
}

std::string readInfoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    else
        glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.back() = '\0';
    return log.data();
}

// The console wait of a DDS file that cannot be opened: only a person at a terminal is asked for
// a character, so scripts and tests never hang here.
void waitForCharacter()
{
    if (isatty(STDIN_FILENO))
        std::getchar();
}

// The DDS header fields the loader uses, as offsets from the start of the file (after the 4-byte
// magic "DDS " and the header's own size field).
constexpr std::size_t ddsHeightOffset = 12;
constexpr std::size_t ddsWidthOffset = 16;
constexpr std::size_t ddsLinearSizeOffset = 20;
constexpr std::size_t ddsMipMapCountOffset = 28;
constexpr std::size_t ddsFourCCOffset = 84;

constexpr std::uint32_t fourCC(const char (&code)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

std::uint32_t readLittleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

} // namespace

GLuint AssetLoader::loadShader(GLenum shaderType, const std::string& fileName) const
{
    // Only a regular file is read: a folder, a FIFO or a device in its place is as good as missing.
    const std::string path = shaderFolder + fileName;
    const InputFile file = readInputFile(path, maxShaderFileBytes);
    if (file.status == InputFileStatus::tooLarge)
        std::cout << "shader: " << path << ": " << file.problem() << std::endl;
    if (file.status != InputFileStatus::read)
        fatalError("Failed to open shader: " + fileName);
    // OpenGL reads the text up to its first zero byte, as it did from the stream.
    const std::string text = file.bytes.c_str();

    const GLuint shader = glCreateShader(shaderType);
    if (shader == 0)
        fatalError("Failed to create shader: " + fileName);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    shaderFiles()[shader] = {path, fileName};
    // A text that a kept program was linked from compiles: it is compiled only if its program has
    // to be linked from the texts after all.
    ProgramCache& cache = programCache();
    if (cache.enabled() && cache.knowsShader(cache.shaderDigest(shaderType, text)))
        return shader;
    compileShader(shader);
    return shader;
}

GLuint AssetLoader::linkProgram(GLuint vertexShader, GLuint fragmentShader) const
{
    const GLuint program = glCreateProgram();
    if (program == 0)
        fatalError("Failed to create gl program!");
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    if (linkShaders(program, vertexShader, fragmentShader)) {
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return program;
    }
    failShaderLink(program, vertexShader, fragmentShader);
}

GLuint AssetLoader::createProgram(const std::string& vertexFileName, const std::string& fragmentFileName) const
{
    const GLuint vertexShader = loadShader(GL_VERTEX_SHADER, vertexFileName);
    const GLuint fragmentShader = loadShader(GL_FRAGMENT_SHADER, fragmentFileName);
    return linkProgram(vertexShader, fragmentShader);
}

void AssetLoader::loadTexture2D(GLuint texture, const std::string& fileName) const
{
    const TextureImage image = textureImageFor(textureFolder + fileName, true);
    glBindTexture(GL_TEXTURE_2D, texture);
    setTightUnpacking();
    // The sampling comes before the first image: told up front that the texture is mipmapped, the
    // driver makes room for the whole chain at once, instead of a level 0 of its own that stays
    // beside the chain until the first draw (5.5 MB more at the peak for the level's textures).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    if (!image.alpha.empty()) {
        uploadAsAlpha(image);
        return;
    }
    const GLint internalFormat = internalFormatOf(image.format);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, image.width, image.height, 0, static_cast<GLenum>(image.format),
                 static_cast<GLenum>(image.type), pixelsOf(image));
    uploadLevelsBelow(image, internalFormat, static_cast<GLenum>(image.format));
}

void AssetLoader::loadTexture1D(GLuint texture, const std::string& fileName) const
{
    const TextureImage image = textureImageFor(textureFolder + fileName, false);
    glBindTexture(GL_TEXTURE_1D, texture);
    setTightUnpacking();
    // Only the first row of the image is used.
    glTexImage1D(GL_TEXTURE_1D, 0, internalFormatOf(image.format), image.width, 0, static_cast<GLenum>(image.format),
                 static_cast<GLenum>(image.type), pixelsOf(image));
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

GLuint AssetLoader::loadDDS(const char* path) const
{
    const InputFile file = readInputFile(path, maxDdsFileBytes);
    if (file.status != InputFileStatus::read) {
        std::cout << path << " could not be opened. Are you in the right directory ? Don't forget to read the FAQ !"
                  << std::endl;
        waitForCharacter();
        return 0;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
    DdsHeader header;
    if (!parseDDSHeader(bytes, file.bytes.size(), header))
        return 0;

    // The levels never reach beyond what the file holds, whatever the header claims.
    const std::uint64_t available = file.bytes.size() - ddsFileHeaderSize;
    const std::uint64_t dataSize = ddsDataSize(header, available);
    const std::uint8_t* data = bytes + ddsFileHeaderSize;

    GLuint textureID = 0;
    glGenTextures(1, &textureID);
    glBindTexture(GL_TEXTURE_2D, textureID);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint level = 0;
    for (const DdsLevel& l : layoutDDSLevels(header, dataSize)) {
        glCompressedTexImage2D(GL_TEXTURE_2D, level++, header.format, static_cast<GLsizei>(l.width),
                               static_cast<GLsizei>(l.height), 0, static_cast<GLsizei>(l.size), data + l.offset);
    }
    return textureID;
}

void compileShader(GLuint shader)
{
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_FALSE && glIsShader(shader))
        return;
    const auto found = shaderFiles().find(shader);
    const std::string log = readInfoLog(shader, false);
    std::cout << "Failed to compile shader: "
              << (found != shaderFiles().end() ? found->second.name : "shader " + std::to_string(shader)) << std::endl;
    std::cout << log << std::endl;
    fatalExit();
}

namespace {

// The program cache's fingerprint of the text OpenGL holds for the shader; 0 for a shader
// without one.
std::uint64_t shaderDigestOf(ProgramCache& cache, GLuint shader)
{
    GLint stage = 0;
    GLint length = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &stage);
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    if (length <= 1)
        return 0;
    std::string text(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderSource(shader, length, &written, &text[0]);
    text.resize(static_cast<std::size_t>(std::max(written, 0)));
    return cache.shaderDigest(static_cast<GLenum>(stage), text);
}

} // namespace

bool linkShaders(GLuint program, GLuint vertexShader, GLuint fragmentShader, const char* colourOutput)
{
    ProgramCache& cache = programCache();
    const std::uint64_t vertex = cache.enabled() ? shaderDigestOf(cache, vertexShader) : 0;
    const std::uint64_t fragment = cache.enabled() ? shaderDigestOf(cache, fragmentShader) : 0;
    const bool kept = vertex != 0 && fragment != 0;
    const std::string bindings = colourOutput ? std::string(colourOutput) + "=0" : "";
    if (kept && cache.load(program, vertex, fragment, bindings))
        return true;

    for (GLuint shader : {vertexShader, fragmentShader}) {
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled == GL_FALSE)
            compileShader(shader);
    }
    if (colourOutput)
        glBindFragDataLocation(program, 0, colourOutput);
    if (kept)
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE)
        return false;
    if (kept)
        cache.store(program, vertex, fragment, bindings);
    return true;
}

void failShaderLink(GLuint program, GLuint vertexShader, GLuint fragmentShader)
{
    const std::string log = readInfoLog(program, true);
    const auto fileOf = [](GLuint shader) {
        const auto found = shaderFiles().find(shader);
        return found != shaderFiles().end() ? found->second.path : "shader " + std::to_string(shader);
    };
    std::cout << "shader: " << fileOf(vertexShader) << " and " << fileOf(fragmentShader)
              << " do not link into a program" << std::endl;
    std::cout << "Failed to link shader program" << std::endl;
    std::cout << log << std::endl;
    fatalExit();
}

std::uint64_t texturesDecoded()
{
    return texturesDecodedBytes;
}

bool parseDDSHeader(const std::uint8_t* data, std::size_t size, DdsHeader& outHeader)
{
    if (size < ddsFileHeaderSize || data[0] != 'D' || data[1] != 'D' || data[2] != 'S' || data[3] != ' ')
        return false;
    DdsHeader header;
    const std::uint32_t compression = readLittleEndian32(data + ddsFourCCOffset);
    if (compression == fourCC("DXT1")) {
        header.format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        header.blockSize = 8;
    } else if (compression == fourCC("DXT3")) {
        header.format = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        header.blockSize = 16;
    } else if (compression == fourCC("DXT5")) {
        header.format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        header.blockSize = 16;
    } else {
        return false;
    }
    header.height = readLittleEndian32(data + ddsHeightOffset);
    header.width = readLittleEndian32(data + ddsWidthOffset);
    header.linearSize = readLittleEndian32(data + ddsLinearSizeOffset);
    header.mipMapCount = readLittleEndian32(data + ddsMipMapCountOffset);
    outHeader = header;
    return true;
}

std::uint64_t ddsDataSize(const DdsHeader& header, std::uint64_t available)
{
    const std::uint64_t wanted =
        header.mipMapCount > 1 ? 2 * static_cast<std::uint64_t>(header.linearSize) : header.linearSize;
    return std::min(wanted, available);
}

std::vector<DdsLevel> layoutDDSLevels(const DdsHeader& header, std::uint64_t dataSize)
{
    std::vector<DdsLevel> levels;
    if (header.blockSize == 0)
        return levels;
    std::uint32_t width = header.width;
    std::uint32_t height = header.height;
    std::uint64_t offset = 0;
    const std::uint32_t levelCount = std::min(header.mipMapCount, ddsMaxLevels);
    for (std::uint32_t level = 0; level < levelCount && (width != 0 || height != 0); ++level) {
        // At most 2^30 blocks each way, so the block count fits; the byte count might not (a
        // 2^32 x 2^32 DXT5 level is exactly 2^64 bytes), so the fit is decided in blocks.
        const std::uint64_t blocks = ((width + 3ull) / 4) * ((height + 3ull) / 4);
        if (blocks > (dataSize - offset) / header.blockSize)
            break;
        const std::uint64_t size = blocks * header.blockSize;
        levels.push_back({width, height, offset, size});
        offset += size;
        width = width / 2 > 0 ? width / 2 : 1;
        height = height / 2 > 0 ? height / 2 : 1;
    }
    return levels;
}
