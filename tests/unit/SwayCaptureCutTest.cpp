// Previews on sway cut from the outputs' pictures: each pixel of the preview comes from
// the picture of the output that shows that point of the layout, at that output's scale.
#include <gtest/gtest.h>

#include "sway/SwayCapture.h"

namespace kivrel {
namespace {

/// Each pixel of an output's picture says which output and where: the output's tag in
/// bits 22-23, its x in bits 11-21 and its y in bits 0-10.
std::uint32_t mark(std::uint32_t tag, int x, int y) {
    return 0xFF000000u | tag << 22 | static_cast<std::uint32_t>(x) << 11 |
           static_cast<std::uint32_t>(y);
}

SwayCapture::OutputPicture picture(std::uint32_t tag, const Rect& logical, double scale) {
    const int width = static_cast<int>(logical.width * scale);
    const int height = static_cast<int>(logical.height * scale);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(mark(tag, x, y));
    return {logical, ArgbImage(width, height, std::move(pixels))};
}

/// A scale-2 output (tag 1) left of a scale-1 one (tag 2), and a scale-1.5 one (tag 3)
/// below the first.
std::vector<SwayCapture::OutputPicture> layout() {
    return {picture(1, {0, 0, 720, 450}, 2), picture(2, {720, 0, 1280, 720}, 1),
            picture(3, {0, 450, 720, 450}, 1.5)};
}

struct Sample {
    int x, y;
    std::uint32_t expected;
};

struct CutCase {
    const char* name;
    Rect frame;
    double scale;
    int width, height;
    std::vector<Sample> samples;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class SwayCaptureCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(SwayCaptureCutTest, EachPixelComesFromTheOutputThatShowsIt) {
    const CutCase& c = GetParam();
    const std::shared_ptr<const ArgbImage> cut = SwayCapture::cut(layout(), c.frame, c.scale);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width(), c.width);
    EXPECT_EQ(cut->height(), c.height);
    EXPECT_EQ(cut->scale(), c.scale);
    for (const Sample& s : c.samples)
        EXPECT_EQ(cut->pixels()[static_cast<std::size_t>(s.y) * cut->width() + s.x], s.expected)
            << "at " << s.x << "," << s.y;
}

const CutCase kCutCases[] = {
    // Pixel centres: (10 + 0.25) * 2 = 20.5 and (20 + 0.25) * 2 = 40.5 in the picture.
    {"OnTheScaledOutput",
     {10, 20, 100, 50},
     2,
     200,
     100,
     {{0, 0, mark(1, 20, 40)}, {199, 99, mark(1, 219, 139)}}},
    {"AcrossTwoOutputsAtTheFirstsScale",
     {700, 100, 40, 20},
     2,
     80,
     40,
     {{0, 0, mark(1, 1400, 200)},
      {39, 0, mark(1, 1439, 200)},
      {40, 0, mark(2, 0, 100)},
      {79, 39, mark(2, 19, 119)}}},
    {"OnTheUnscaledOutput", {800, 50, 10, 10}, 1, 10, 10, {{0, 0, mark(2, 80, 50)}}},
    {"AtAFractionalScale",
     {100, 500, 20, 10},
     1.5,
     30,
     15,
     {{0, 0, mark(3, 150, 75)}, {29, 14, mark(3, 179, 89)}}},
    // Below the unscaled output there is no output: transparent there.
    {"PartlyOffEveryOutput",
     {1000, 700, 10, 40},
     1,
     10,
     40,
     {{0, 0, mark(2, 280, 700)}, {0, 19, mark(2, 280, 719)}, {0, 20, 0u}, {9, 39, 0u}}},
};

INSTANTIATE_TEST_SUITE_P(Frames, SwayCaptureCutTest, ::testing::ValuesIn(kCutCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kivrel
