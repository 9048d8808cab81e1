// What the built game shows: the level, cel-shaded, fills the picture instead of the sky.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testsupport::Image;
using testsupport::readImage;

// The share of the picture's pixels for which the test holds.
template <typename Test>
double shareOf(const Image& image, Test test)
{
    std::size_t count = 0;
    const std::size_t pixels = image.rgb.size() / 3;
    for (std::size_t i = 0; i < pixels; ++i)
        count += test(int(image.rgb[3 * i]), int(image.rgb[3 * i + 1]), int(image.rgb[3 * i + 2])) ? 1 : 0;
    return pixels ? double(count) / double(pixels) : 0.0;
}

// Twenty frames of the real game from a scratch copy of the data folder, the last one saved.
// The level fills most of the picture: the sky (the clear colour 0.2, 0.3, 0.8) only shows above
// it; the concrete ground and the brick wall show in their own colours through the cel shading.
TEST(GameScreen, ShowsTheCelShadedLevel)
{
    const std::string dir = testsupport::useScratchDataFolder();
    testsupport::writeFile(dir + "/Quorvel/config.txt",
                           "width=640\nheight=360\nfullscreen=false\ndebug=false\nloadBinaries=true\n");
    const std::string shot = dir + "/shot.png";
    const testsupport::RunResult run =
        testsupport::runCommand(testsupport::gameBinary() + " --frames 20 --screenshot " + shot, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("An OpenGl Error has occured!"), std::string::npos) << run.output;

    Image image;
    ASSERT_TRUE(readImage(shot, image)) << "no picture at " << shot;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);

    const double sky = shareOf(image, [](int r, int g, int b) {
        return std::abs(r - 51) < 20 && std::abs(g - 77) < 20 && std::abs(b - 204) < 25;
    });
    // Concrete: grey, neither black nor white.
    const double concrete = shareOf(image, [](int r, int g, int b) {
        return std::abs(r - g) < 12 && std::abs(g - b) < 15 && g > 35 && g < 230;
    });
    // Bricks: red over green over blue (the red cube's red has as much blue as green).
    const double bricks = shareOf(image, [](int r, int g, int b) { return r > 50 && r > 1.6 * g && g > 1.15 * b; });

    EXPECT_GT(sky, 0.05) << "the sky shows above the level";
    EXPECT_LT(sky, 0.55) << "the level fills most of the picture";
    EXPECT_GT(concrete, 0.25) << "the ground";
    EXPECT_GT(bricks, 0.002) << "the wall";
}

} // namespace
