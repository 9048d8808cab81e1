// Turns the game's shader and image files into OpenGL objects.
#include "AssetLoader.h"

#include "Fatal.h"
#include "ImageHeader.h"
#include "MipChain.h"

#include <IL/il.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An image as DevIL decoded it; format and type are OpenGL enumerants.
struct DecodedImage {
    ILubyte* pixels = nullptr; // DevIL's; valid until ilShutDown; null when nothing was decoded
    ILint width = 0;
    ILint height = 0;
    ILint type = 0;
    ILint format = 0;
};

// A texture file no larger than this is read whole; the game's own are a few hundred kilobytes.
constexpr std::uint64_t maxImageFileBytes = std::uint64_t(64) << 20;

// The whole file, if it is a regular file the game can read. False when it cannot be opened.
bool readImageFile(const std::string& path, std::vector<std::uint8_t>& outBytes, std::string& outProblem)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode)) {
        outProblem = "not a regular file";
        return true;
    }
    if (static_cast<std::uint64_t>(status.st_size) > maxImageFileBytes) {
        outProblem = std::to_string(status.st_size) + " bytes, expected at most " + std::to_string(maxImageFileBytes);
        return true;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    outBytes.resize(static_cast<std::size_t>(status.st_size));
    file.read(reinterpret_cast<char*>(outBytes.data()), static_cast<std::streamsize>(outBytes.size()));
    outBytes.resize(static_cast<std::size_t>(file.gcount()));
    return true;
}

// What DevIL hands over must be a layout OpenGL takes as it is; anything else (a palette image
// above all) is converted to 8-bit RGBA. False when DevIL cannot convert it.
bool convertToGlLayout()
{
    switch (ilGetInteger(IL_IMAGE_FORMAT)) {
    case IL_RGB:
    case IL_RGBA:
    case IL_BGR:
    case IL_BGRA:
    case IL_LUMINANCE:
    case IL_LUMINANCE_ALPHA:
        return true;
    default:
        return ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
    }
}

// Decodes an image with DevIL, which the caller shuts down after the upload. The file's own header
// is checked first: an image that is not a PNG or JPEG, or whose size the context cannot take,
// never reaches the decoder. Any failure gets a line naming the file; a file DevIL cannot load also
// gets DevIL's error line, and a missing pixel pointer "ERROR: Could not load texture"; either way
// the caller goes on with what DevIL then reports (its checker pattern).
DecodedImage decodeImage(const std::string& path)
{
    ilInit();
    ILuint imageID = 0;
    ilGenImages(1, &imageID);
    ilBindImage(imageID);

    std::vector<std::uint8_t> bytes;
    std::string problem;
    ImageHeader header;
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    const bool opened = readImageFile(path, bytes, problem);
    if (opened && problem.empty() && readImageHeader(bytes.data(), bytes.size(), header, problem))
        problem = imageSizeProblem(header, maxTextureSize);

    if (opened && !problem.empty()) {
        std::cout << "texture: " << path << ": " << problem << std::endl;
        ilDeleteImages(1, &imageID);
    } else {
        // ILchar is char in this DevIL build, so the path goes in unchanged. A file that cannot be
        // opened goes to DevIL by its path, which reports it in its own words.
        const bool loaded = opened ? ilLoadL(header.kind == ImageKind::Png ? IL_PNG : IL_JPG, bytes.data(),
                                             static_cast<ILuint>(bytes.size())) == IL_TRUE
                                   : ilLoadImage(path.c_str()) == IL_TRUE;
        if (!loaded) {
            const ILenum error = ilGetError();
            const char* description = ilGetString(error);
            std::cout << "texture: " << path << ": " << (opened ? "cannot be decoded" : "cannot be opened") << std::endl;
            std::cout << "After load image - Devil Error: " << static_cast<unsigned>(error) << ", "
                      << (description ? description : "") << std::endl;
            ilDeleteImages(1, &imageID);
        } else if (!convertToGlLayout()) {
            std::cout << "texture: " << path << ": pixel format " << ilGetInteger(IL_IMAGE_FORMAT)
                      << " cannot be converted to RGBA" << std::endl;
            ilDeleteImages(1, &imageID);
        }
    }
    DecodedImage image;
    image.pixels = ilGetData();
    if (!image.pixels) {
        ilBindImage(0);
        ilDeleteImages(1, &imageID);
        std::cout << "ERROR: Could not load texture" << std::endl;
    }
    image.width = ilGetInteger(IL_IMAGE_WIDTH);
    image.height = ilGetInteger(IL_IMAGE_HEIGHT);
    image.type = ilGetInteger(IL_IMAGE_TYPE);
    image.format = ilGetInteger(IL_IMAGE_FORMAT);
    return image;
}

// The texture keeps DevIL's format, except that OpenGL accepts BGR and BGRA only as pixel layouts,
// not as internal formats: they are stored as RGB and RGBA. This also makes a missing texture
// visible: after a failed load DevIL's current image is its own BGR checker pattern.
GLint internalFormatOf(ILint format)
{
    if (format == IL_BGR)
        return GL_RGB;
    if (format == IL_BGRA)
        return GL_RGBA;
    return format;
}

// Bytes per texel of an 8-bit DevIL format; 0 for any other.
int channelsOf(ILint format, ILint type)
{
    if (type != IL_UNSIGNED_BYTE)
        return 0;
    switch (format) {
    case IL_LUMINANCE:
        return 1;
    case IL_LUMINANCE_ALPHA:
        return 2;
    case IL_RGB:
    case IL_BGR:
        return 3;
    case IL_RGBA:
    case IL_BGRA:
        return 4;
    default:
        return 0;
    }
}

// Every level below level 0 of the bound GL_TEXTURE_2D. An 8-bit image gets its chain made on the
// processor (see MipChain.h: the same levels, without the renderer compiling blit shaders at
// start-up); anything else is left to glGenerateMipmap.
void uploadMipmaps(const DecodedImage& image)
{
    const int channels = channelsOf(image.format, image.type);
    if (!image.pixels || channels == 0 || image.width <= 0 || image.height <= 0) {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    const std::vector<MipLevel> chain = buildMipChain(image.pixels, image.width, image.height, channels);
    GLint level = 1;
    for (const MipLevel& mip : chain) {
        glTexImage2D(GL_TEXTURE_2D, level++, internalFormatOf(image.format), mip.width, mip.height, 0,
                     static_cast<GLenum>(image.format), GL_UNSIGNED_BYTE, mip.texels.data());
    }
}

// Rows are tightly packed in DevIL's buffer.
void setTightUnpacking()
{
    glPixelStorei(GL_UNPACK_SWAP_BYTES, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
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
    // Only a regular file is read: a folder or a device in its place is as good as missing (a
    // folder opens, but reading it fails by throwing).
    const std::string path = shaderFolder + fileName;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        fatalError("Failed to open shader: " + fileName);
    std::ifstream shaderFile(path);
    if (!shaderFile.good())
        fatalError("Failed to open shader: " + fileName);
    std::ostringstream contents;
    contents << shaderFile.rdbuf();
    if (shaderFile.bad())
        fatalError("Failed to open shader: " + fileName);
    const std::string source = contents.str();
    shaderFile.close();

    const GLuint shader = glCreateShader(shaderType);
    if (shader == 0)
        fatalError("Failed to create shader: " + fileName);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_FALSE && glIsShader(shader))
        return shader;
    const std::string log = readInfoLog(shader, false);
    std::cout << "Failed to compile shader: " << fileName << std::endl;
    std::cout << log << std::endl;
    fatalExit();
}

GLuint AssetLoader::linkProgram(GLuint vertexShader, GLuint fragmentShader) const
{
    const GLuint program = glCreateProgram();
    if (program == 0)
        fatalError("Failed to create gl program!");
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_FALSE) {
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return program;
    }
    const std::string log = readInfoLog(program, true);
    std::cout << "Failed to link shader program" << std::endl;
    std::cout << log << std::endl;
    fatalExit();
}

GLuint AssetLoader::createProgram(const std::string& vertexFileName, const std::string& fragmentFileName) const
{
    const GLuint vertexShader = loadShader(GL_VERTEX_SHADER, vertexFileName);
    const GLuint fragmentShader = loadShader(GL_FRAGMENT_SHADER, fragmentFileName);
    return linkProgram(vertexShader, fragmentShader);
}

void AssetLoader::loadTexture2D(GLuint texture, const std::string& fileName) const
{
    const DecodedImage image = decodeImage(textureFolder + fileName);
    glBindTexture(GL_TEXTURE_2D, texture);
    setTightUnpacking();
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormatOf(image.format), image.width, image.height, 0, static_cast<GLenum>(image.format),
                 static_cast<GLenum>(image.type), image.pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    uploadMipmaps(image);
    ilShutDown();
}

void AssetLoader::loadTexture1D(GLuint texture, const std::string& fileName) const
{
    const DecodedImage image = decodeImage(textureFolder + fileName);
    glBindTexture(GL_TEXTURE_1D, texture);
    setTightUnpacking();
    // Only the first row of the image is used.
    glTexImage1D(GL_TEXTURE_1D, 0, internalFormatOf(image.format), image.width, 0, static_cast<GLenum>(image.format),
                 static_cast<GLenum>(image.type), image.pixels);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    ilShutDown();
}

GLuint AssetLoader::loadDDS(const char* path) const
{
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::cout << path << " could not be opened. Are you in the right directory ? Don't forget to read the FAQ !"
                  << std::endl;
        waitForCharacter();
        return 0;
    }
    std::uint8_t headerBytes[ddsFileHeaderSize] = {};
    DdsHeader header;
    if (!parseDDSHeader(headerBytes, std::fread(headerBytes, 1, sizeof headerBytes, file), header)) {
        std::fclose(file);
        return 0;
    }

    // The buffer never exceeds what the file still holds, whatever the header claims.
    const long start = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    std::fseek(file, start, SEEK_SET);
    const std::uint64_t available = end > start ? static_cast<std::uint64_t>(end - start) : 0;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(ddsDataSize(header, available)));
    const std::size_t bytesRead = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);

    GLuint textureID = 0;
    glGenTextures(1, &textureID);
    glBindTexture(GL_TEXTURE_2D, textureID);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint level = 0;
    for (const DdsLevel& l : layoutDDSLevels(header, bytesRead)) {
        glCompressedTexImage2D(GL_TEXTURE_2D, level++, header.format, static_cast<GLsizei>(l.width),
                               static_cast<GLsizei>(l.height), 0, static_cast<GLsizei>(l.size), buffer.data() + l.offset);
    }
    return textureID;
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
