// Binary PPM pictures as grim writes them, and what is no such picture.
#include <gtest/gtest.h>

#include "linux/PpmImage.h"

namespace kivrel {
namespace {

TEST(PpmImageTest, ReadsPixelsRowByRowOpaque) {
    const std::string data = std::string("P6\n# grim\n2 1\n255\n") + "\x11\x22\x33\xAA\xBB\xCC";
    const std::optional<ArgbImage> image = PpmImage::read(data);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 2);
    EXPECT_EQ(image->height(), 1);
    EXPECT_EQ(image->pixels(), (std::vector<std::uint32_t>{0xFF112233u, 0xFFAABBCCu}));
}

TEST(PpmImageTest, RefusesWhatIsNoEightBitPpm) {
    const std::string pixels(12, '\x7F');
    for (const std::string& data : {
             std::string("P3\n2 2\n255\n") + pixels,      // the text form
             std::string("P6\n2 2\n65535\n") + pixels,    // 16 bits a channel
             std::string("P6\n2 2\n255\n") + "\x7F\x7F",  // cut short
             std::string("P6\n2\n"),                      // no height
             std::string("P6\n0 2\n255\n"),               // no width
         })
        EXPECT_FALSE(PpmImage::read(data)) << data.substr(0, 12);
}

}  // namespace
}  // namespace kivrel
