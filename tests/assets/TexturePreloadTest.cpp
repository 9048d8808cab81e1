// Textures decoded ahead on a thread of their own: what is handed over is exactly what decoding at
// the upload would have made, lines included, and anything unexpected ends the preload instead of
// handing over the wrong image.
#include "AssetsTestSupport.h"
#include "Fatal.h"
#include "PngFiles.h"
#include "TestSupport.h"
#include "TexturePreload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using assetstest::ScratchFolder;

namespace {

// Larger than any side the game's own images have, as a context's limit would be.
constexpr std::int64_t contextMaxTextureSize = 16384;

std::string shipped(const std::string& name)
{
    return testsupport::sourceDir() + "/Quorvel/Texturefiles/" + name;
}

void expectSameImage(const TextureImage& actual, const TextureImage& expected)
{
    EXPECT_EQ(actual.consoleLines, expected.consoleLines);
    EXPECT_EQ(actual.decodedBytes, expected.decodedBytes);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.format, expected.format);
    EXPECT_EQ(actual.type, expected.type);
    EXPECT_EQ(actual.hasPixels, expected.hasPixels);
    EXPECT_TRUE(actual.pixels == expected.pixels) << "level 0 differs";
    EXPECT_TRUE(actual.alpha == expected.alpha) << "the alpha differs";
    EXPECT_EQ(actual.generateMipmaps, expected.generateMipmaps);
    ASSERT_EQ(actual.levelsBelow.size(), expected.levelsBelow.size());
    for (std::size_t i = 0; i < actual.levelsBelow.size(); ++i)
        EXPECT_TRUE(actual.levelsBelow[i].texels == expected.levelsBelow[i].texels) << "level " << i + 1 << " differs";
}

class TexturePreloadTest : public testing::Test {
protected:
    void TearDown() override { dropTexturePreload(); }

    ScratchFolder scratch;
};

// The shipped kinds of image (a photo, the letters kept as their alpha, the 1D ramp) and the
// failures that leave lines (no file, a file that is no image), in one preload, each compared with
// decoding it the usual way with the budget used so far.
TEST_F(TexturePreloadTest, HandsOverWhatDecodingAtTheUploadMakes)
{
    testsupport::writeFile("notAnImage.png", "just some text");
    const std::vector<TextureRequest> requests = {
        {shipped("concrete.jpg"), true},
        {shipped("textLookupTable.png"), true},
        {shipped("1Dtexture.png"), false},
        {scratch.path + "/missing.png", true},
        {"notAnImage.png", true},
        {shipped("Blue.jpg"), true},
    };
    // The image library serves one thread at a time: every expectation is made before the preload.
    const std::uint64_t firstBudget = 1000;
    std::vector<TextureImage> expected;
    std::vector<std::uint64_t> budgets;
    std::uint64_t decoded = firstBudget;
    for (const TextureRequest& request : requests) {
        budgets.push_back(decoded);
        expected.push_back(prepareTextureImage(request.path, request.mipmapped, contextMaxTextureSize, decoded));
        decoded += expected.back().decodedBytes;
    }
    ASSERT_FALSE(expected[1].alpha.empty()) << "the letters are not kept as their alpha";
    ASSERT_NE(expected[3].consoleLines.find("cannot be opened"), std::string::npos);
    ASSERT_NE(expected[4].consoleLines.find("not a PNG or JPEG image"), std::string::npos);

    startTexturePreload(requests, firstBudget);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].path);
        const std::optional<TextureImage> image =
            takePreloadedTexture(requests[i].path, requests[i].mipmapped, budgets[i]);
        ASSERT_TRUE(image.has_value());
        expectSameImage(*image, expected[i]);
    }
    EXPECT_FALSE(takePreloadedTexture(shipped("Blue.jpg"), true, decoded).has_value()) << "nothing was left to give";
}

// Whether an image fits the context is the context's to say: at the first image larger than every
// context takes, the preload stops, and that image and all after it are decoded at their upload.
TEST_F(TexturePreloadTest, StopsAtAnImageOnlyTheContextCanJudge)
{
    testsupport::writeFile("large.png", testsupport::blackPng(2048, 2048));
    startTexturePreload({{shipped("Red.jpg"), true}, {"large.png", true}, {shipped("Green.jpg"), true}}, 0);
    const std::optional<TextureImage> red = takePreloadedTexture(shipped("Red.jpg"), true, 0);
    ASSERT_TRUE(red.has_value());
    EXPECT_EQ(red->consoleLines, "");
    EXPECT_FALSE(takePreloadedTexture("large.png", true, red->decodedBytes).has_value());
    EXPECT_FALSE(takePreloadedTexture(shipped("Green.jpg"), true, red->decodedBytes).has_value());
}

// Asked for anything but the next image as it was made (another file, another kind of texture, or
// another budget behind it), the preload hands over nothing then or later.
TEST_F(TexturePreloadTest, AnythingButTheNextImageEndsIt)
{
    struct Row {
        const char* label;
        std::string path;
        bool mipmapped;
        std::uint64_t decodedSoFar;
    };
    const std::vector<Row> rows = {
        {"another file", shipped("Green.jpg"), true, 0},
        {"the same file as a 1D texture", shipped("Red.jpg"), false, 0},
        {"another budget used before it", shipped("Red.jpg"), true, 4096},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        startTexturePreload({{shipped("Red.jpg"), true}, {shipped("Green.jpg"), true}}, 0);
        EXPECT_FALSE(takePreloadedTexture(row.path, row.mipmapped, row.decodedSoFar).has_value());
        EXPECT_FALSE(takePreloadedTexture(shipped("Red.jpg"), true, 0).has_value());
    }
}

// A start-up that fails while the images are being decoded (a window that cannot be opened) ends
// with its message and the fatal status: the image library's exit handlers used to free the image
// the thread was copying, and the game died of a segmentation fault instead.
TEST(TexturePreload, FatalExitWhileDecodingEndsAsAFatalExit)
{
    EXPECT_FATAL(
        {
            std::vector<TextureRequest> requests;
            for (int i = 0; i < 40; ++i)
                requests.push_back({shipped(i % 2 == 0 ? "bricks.jpg" : "textLookupTable.png"), true});
            startTexturePreload(requests, 0);
            // Into the decoding of the first images.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            fatalError("Failed to open window");
        },
        "(^|\n)Failed to open window\n");
}

} // namespace
