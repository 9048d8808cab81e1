// A texture's image made ready for upload: decoded, checked, and its mipmap chain built.
#include "TextureImage.h"

#include "ImageHeader.h"
#include "InputFile.h"

#include <IL/il.h>

#include <sstream>

namespace {

// A texture file no larger than this is read whole; the game's own are a few hundred kilobytes.
constexpr std::uint64_t maxImageFileBytes = std::uint64_t(64) << 20;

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

// DevIL's own line for a load that failed with the error code.
void printDevilError(std::ostream& out, ILenum error)
{
    const char* description = ilGetString(error);
    out << "After load image - Devil Error: " << static_cast<unsigned>(error) << ", " << (description ? description : "")
        << "\n";
}

// Bytes per texel of an 8-bit DevIL format; 0 for any other.
int channelsOf(int format, int type)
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

// The alpha of every texel of an 8-bit RGBA image that is white wherever it is not transparent
// (the letters' table); empty for any other image.
std::vector<std::uint8_t> alphaOfWhiteImage(const TextureImage& image)
{
    if (!image.hasPixels || image.type != IL_UNSIGNED_BYTE || (image.format != IL_RGBA && image.format != IL_BGRA) ||
        image.width <= 0 || image.height <= 0)
        return {};
    const std::size_t texels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.pixels.size() < 4 * texels)
        return {};
    std::vector<std::uint8_t> alpha(texels);
    for (std::size_t i = 0; i < texels; ++i) {
        const std::uint8_t* texel = image.pixels.data() + 4 * i;
        if (texel[0] != 255 || texel[1] != 255 || texel[2] != 255)
            return {};
        alpha[i] = texel[3];
    }
    return alpha;
}

// Decodes the file into DevIL's current image, writing any failure's lines to `out`; the image's
// bytes counted against the budget when it was decoded, 0 otherwise.
std::uint64_t decodeIntoDevil(const std::string& path, std::int64_t maxTextureSize, std::uint64_t decodedSoFar,
                              TextureImage& image, std::ostream& out)
{
    ILuint imageID = 0;
    ilGenImages(1, &imageID);
    ilBindImage(imageID);
    // The image library never gets the path: what it decodes has passed the checks on the file
    // and on its header.
    const InputFile file = readInputFile(path, maxImageFileBytes);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
    ImageHeader header;
    std::string problem = file.problem();
    if (problem.empty() && readImageHeader(bytes, file.bytes.size(), header, problem)) {
        problem = imageSizeProblem(header, maxTextureSize);
        image.sizeRefused = !problem.empty();
    }
    if (problem.empty())
        problem = textureBudgetProblem(header, decodedSoFar);

    if (file.status == InputFileStatus::missing || file.status == InputFileStatus::unreadable) {
        // In the words the image library has for a file it cannot open, as before it was asked.
        out << "texture: " << path << ": cannot be opened\n";
        printDevilError(out, IL_COULD_NOT_OPEN_FILE);
    } else if (!problem.empty()) {
        out << "texture: " << path << ": " << problem << "\n";
    } else if (ilLoadL(header.kind == ImageKind::Png ? IL_PNG : IL_JPG, bytes, static_cast<ILuint>(file.bytes.size())) !=
               IL_TRUE) {
        out << "texture: " << path << ": cannot be decoded\n";
        printDevilError(out, ilGetError());
    } else if (!convertToGlLayout()) {
        out << "texture: " << path << ": pixel format " << ilGetInteger(IL_IMAGE_FORMAT)
            << " cannot be converted to RGBA\n";
    } else {
        return decodedImageBytes(header);
    }
    ilDeleteImages(1, &imageID);
    return 0;
}

} // namespace

TextureImage prepareTextureImage(const std::string& path, bool mipmapped, std::int64_t maxTextureSize,
                                 std::uint64_t decodedSoFar)
{
    TextureImage image;
    std::ostringstream out;
    ilInit();
    image.decodedBytes = decodeIntoDevil(path, maxTextureSize, decodedSoFar, image, out);
    // After a failure DevIL's current image is its own checker pattern, which the texture gets.
    const ILubyte* pixels = ilGetData();
    if (!pixels) {
        ilBindImage(0);
        out << "ERROR: Could not load texture\n";
    }
    image.width = ilGetInteger(IL_IMAGE_WIDTH);
    image.height = ilGetInteger(IL_IMAGE_HEIGHT);
    image.type = ilGetInteger(IL_IMAGE_TYPE);
    image.format = ilGetInteger(IL_IMAGE_FORMAT);
    image.hasPixels = pixels != nullptr;
    if (pixels) {
        const ILint size = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
        image.pixels.assign(pixels, pixels + (size > 0 ? size : 0));
    }
    ilShutDown();
    image.consoleLines = out.str();

    if (!mipmapped)
        return image;
    image.alpha = alphaOfWhiteImage(image);
    if (!image.alpha.empty()) {
        std::vector<std::uint8_t>().swap(image.pixels);
        image.levelsBelow = buildMipChain(image.alpha.data(), image.width, image.height, 1);
        return image;
    }
    const int channels = channelsOf(image.format, image.type);
    if (!image.hasPixels || channels == 0 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                  static_cast<std::size_t>(channels)) {
        image.generateMipmaps = true;
        return image;
    }
    image.levelsBelow = buildMipChain(image.pixels.data(), image.width, image.height, channels);
    return image;
}
