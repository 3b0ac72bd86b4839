/*
 * Checks the Base64 and image codec helpers. Base64 is tested against known encodings of growing
 * prefixes and against malformed input. PNG encoding and decoding are tested as a lossless round
 * trip at both speed settings, and truncated or non-PNG bytes must be rejected. Further tests
 * cover averaging in resize_image when shrinking and the parsing of Base64 data URLs. checker
 * builds the test image with varied colour and alpha, so any mix-up of channels or rows in a round
 * trip would show.
 */
#include <gtest/gtest.h>

#include "image/image_codec.hpp"
#include "util/base64.hpp"

using namespace tavrel;

namespace {

// Colours alternate in 2×2 blocks, and alpha ramps from 0 to 255 across each row as x*255/(w-1),
// so w must be at least 2.
RgbaImage checker(std::uint32_t w, std::uint32_t h) {
    RgbaImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &img.pixels[(y * w + x) * 4];
            const bool on = (x / 2 + y / 2) % 2;
            p[0] = on ? 255 : 0, p[1] = 40, p[2] = on ? 0 : 200, p[3] = static_cast<std::uint8_t>(x * 255 / (w - 1));
        }
    return img;
}

}  // namespace

TEST(Base64, RoundTripsAndRejectsForeignText) {
    // Lengths 0 to 6 cover all three padding cases: two '=', one '=' and none.
    const std::string samples[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
    const char* encoded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    for (std::size_t i = 0; i < std::size(samples); ++i) {
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(samples[i].data()), samples[i].size());
        EXPECT_EQ(base64_encode(bytes), encoded[i]);
        auto back = base64_decode(encoded[i]);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back->begin(), back->end()), samples[i]);
    }
    // Each of these must be rejected: a character outside the alphabet, a length that is not a
    // multiple of four, data after padding, and too much padding.
    for (const char* bad : {"Zm9v!", "Z", "Zg=x", "Zg==="}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST(ImageCodec, PngRoundTripKeepsEveryPixelInBothSpeeds) {
    const RgbaImage img = checker(37, 11);
    for (PngSpeed speed : {PngSpeed::Fast, PngSpeed::Compact}) {
        auto png = encode_png(img, speed);
        ASSERT_TRUE(png.ok()) << png.error();
        EXPECT_EQ(sniff_image_format(png.value()), ImageFormat::Png);
        auto back = decode_image(png.value());
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(back->width, 37u);
        EXPECT_EQ(back->height, 11u);
        EXPECT_EQ(back->pixels, img.pixels);
    }
}

TEST(ImageCodec, RejectsTruncatedAndUnknownData) {
    auto png = encode_png(checker(8, 8), PngSpeed::Fast).value();
    // Halving the bytes cuts off image data and the closing chunk.
    png.resize(png.size() / 2);
    EXPECT_FALSE(decode_image(png).ok());
    const std::uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_FALSE(decode_image(gif).ok());
    // A JPEG start marker followed by a segment length and nothing else must not decode.
    const std::uint8_t jpeg_head[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16};
    EXPECT_FALSE(decode_image(jpeg_head).ok());
}

TEST(ImageCodec, ShrinkAveragesAndOpaqueStaysOpaque) {
    RgbaImage img{4, 2, {}};
    for (int i = 0; i < 8; ++i) {
        // Black and white alternate along each row. Each output pixel of the 2×1 result covers two
        // black and two white pixels, so it averages 127.5, which is checked as 128 ± 1.
        const std::uint8_t v = (i % 2) ? 255 : 0;
        img.pixels.insert(img.pixels.end(), {v, v, v, 255});
    }
    RgbaImage half = resize_image(img, 2, 1);
    ASSERT_EQ(half.pixels.size(), 8u);
    for (int px = 0; px < 2; ++px) {
        EXPECT_NEAR(half.pixels[px * 4], 128, 1);
        EXPECT_EQ(half.pixels[px * 4 + 3], 255);
    }
}

TEST(ImageCodec, DataUrls) {
    // The payload Zm9v decodes to the three bytes of foo.
    auto ok = decode_data_url("data:image/png;base64,Zm9v");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->size(), 3u);
    // Each of these must be rejected: a scheme other than data, a data URL without ;base64, and a
    // Base64 payload with invalid characters.
    for (const char* bad : {"http://x/y.png", "data:image/png,raw", "data:image/png;base64,@@"})
        EXPECT_FALSE(decode_data_url(bad).ok()) << bad;
}
