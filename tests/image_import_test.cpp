/*
 * Drives import_image_as_base64 end to end through a queued file dialog. Each case writes bytes to
 * a temporary file, queues that path as the dialog's answer, and reads back either a data URL or
 * an error message. Helpers build PNG and JPEG input from a sample pattern, through libjpeg-turbo,
 * or as a bare header. header_of reads the width, height, bit depth and colour type from the
 * returned PNG. The tests pin down fit-within-200x200 shrinking, kept channels and depth, the
 * 500KB file limit, the pixel-count limit checked before decoding, refused formats and the dialog
 * request itself.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <memory>

#include "commands/stamps/picture.hpp"
#include "commands/stamps/template_files.hpp"
#include "library_test_support.hpp"
#include "platform/queued_file_dialogs.hpp"
#include "util/base64.hpp"

using namespace tavrel;
using tavrel::testing::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes into a string of the same length, byte for byte, so they can go through
// write_file.
std::string to_string(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A picture whose samples follow a simple pattern, so that shrinking keeps some structure.
picture::Picture pattern(std::uint32_t w, std::uint32_t h, int channels, int depth) {
    // Samples are interleaved per pixel and each takes depth / 8 bytes, so a 40x30 picture with 3
    // channels at 16 bits holds 40*30*3*2 = 7200 bytes.
    picture::Picture p{w, h, channels, depth, {}};
    const int bytes = depth / 8;
    p.samples.resize(static_cast<std::size_t>(w) * h * channels * bytes);
    // Neighbouring bytes differ by 7 modulo 251, so the samples are never flat and a
    // pixel-for-pixel comparison is meaningful.
    for (std::size_t i = 0; i < p.samples.size(); ++i) p.samples[i] = static_cast<std::uint8_t>((i * 7) % 251);
    return p;
}

// The test relies on encoding succeeding; value() is taken without a check.
Bytes png_of(const picture::Picture& p) { return picture::encode_png(p).value(); }

Bytes jpeg_of(std::uint32_t w, std::uint32_t h, bool grey) {
    const int channels = grey ? 1 : 3;
    // Fills a gradient that rises with x, y and channel; each value averages three terms, at most
    // 254, 254 and 120, so it stays in byte range.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * channels);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(static_cast<std::size_t>(y) * w + x) * channels + c] =
                    static_cast<unsigned char>((x * 255 / w + y * 255 / h + c * 60) / 3);
    // The handle is released through tjDestroy when the unique_ptr leaves scope, even after a
    // failed expectation.
    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitCompress(), tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Pitch 0 lets the library take rows as tightly packed. Colour images use 4:2:0 chroma
    // subsampling and greyscale ones single-plane subsampling, both at quality 85.
    EXPECT_EQ(tjCompress2(tj.get(), pixels.data(), static_cast<int>(w), 0, static_cast<int>(h),
                          grey ? TJPF_GRAY : TJPF_RGB, &out, &size, grey ? TJSAMP_GRAY : TJSAMP_420, 85, 0),
              0);
    // The compressed buffer belongs to libjpeg-turbo, so it is copied out before tjFree releases
    // it.
    Bytes bytes(out, out + size);
    tjFree(out);
    return bytes;
}

// What the PNG's header says: width, height, bit depth, colour type.
struct PngHeader {
    std::uint32_t width = 0, height = 0;
    // header_of returns this default for input shorter than 26 bytes; -1 cannot come from a real
    // header byte, so such a failure never matches an expected header.
    int depth = 0, color_type = -1;
    bool operator==(const PngHeader&) const = default;
};

std::uint32_t be32(const Bytes& b, std::size_t at) {
    // Reads four bytes at the offset as a big-endian unsigned value, the byte order PNG uses for
    // sizes.
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

PngHeader header_of(const Bytes& png) {
    // After the 8-byte signature and the 8-byte chunk length and type come width (bytes 16 to 19),
    // height (20 to 23), bit depth (24) and colour type (25).
    if (png.size() < 26) return {};
    return {be32(png, 16), be32(png, 20), png[24], png[25]};
}

struct Importer {
    // Members are built in declaration order, so tmp and dialogs exist before app is constructed
    // from them; the app's data folder is tmp/data.
    TempDir tmp;
    platform::QueuedFileDialogs dialogs;
    AppContext app{tmp / "data", dialogs};

    // Each call writes the file and queues one dialog answer, its path, before calling the
    // command.
    Result<std::optional<std::string>> import(const std::string& name, const Bytes& content) {
        tavrel::testing::write_file(tmp / name, to_string(content));
        dialogs.push_answer((tmp / name).string());
        return import_image_as_base64(app);
    }

    // The PNG inside a successful result; empty on failure.
    Bytes png(const std::string& name, const Bytes& content) {
        // The error text is attached to a failed expectation. A cancelled dialog (ok but empty)
        // and any failure both give an empty vector, which header_of maps to its default.
        auto r = import(name, content);
        EXPECT_TRUE(r.ok()) << name << ": " << (r.ok() ? "" : r.error());
        if (!r.ok() || !r.value()) return {};
        const std::string prefix = "data:image/png;base64,";
        // rfind at position 0 can only match at the start, so this checks that the result begins
        // with the PNG data URL prefix.
        EXPECT_EQ(r.value()->rfind(prefix, 0), 0u);
        // A payload that is not valid base64 yields empty bytes instead of stopping the test.
        return base64_decode(r.value()->substr(prefix.size())).value_or(Bytes{});
    }

    std::string error(const std::string& name, const Bytes& content) {
        auto r = import(name, content);
        // Success is reported as the word "succeeded", so a comparison with an expected message
        // fails with readable output.
        return r.ok() ? "succeeded" : r.error();
    }
};

Bytes png_with_header(std::uint32_t w, std::uint32_t h) {
    // Signature and an IHDR chunk only: enough for the decoder to learn the size.
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width, then height, are appended big-endian after the chunk type.
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    b.insert(b.end(), {8, 0, 0, 0, 0});
    // The CRC covers the chunk type and its 13 data bytes (17 bytes from offset 12) and is
    // appended big-endian. No image data or end chunk follows.
    const auto crc = crc32(0, b.data() + 12, 17);
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(crc >> s));
    return b;
}

}  // namespace

TEST(ImageImport, KeepsChannelLayoutAndBitDepth) {
    Importer im;
    struct Case {
        // Each case pairs a channel count with the PNG colour type expected for it: grey 0, grey
        // with alpha 4, RGB 2, RGBA 6, at both 8 and 16 bits.
        int channels, depth, color_type;
    } cases[] = {{1, 8, 0}, {2, 8, 4}, {3, 8, 2}, {4, 8, 6}, {1, 16, 0}, {2, 16, 4}, {3, 16, 2}, {4, 16, 6}};
    for (const auto& c : cases) {
        for (auto [w, h] : {std::pair{40u, 30u}, std::pair{400u, 100u}}) {
            const auto png = im.png("p.png", png_of(pattern(w, h, c.channels, c.depth)));
            // Only 400x100 is over 200 wide; it halves to 200x50, while 40x30 comes back
            // unchanged.
            const auto want_w = w > 200 ? 200u : w, want_h = w > 200 ? 50u : h;
            EXPECT_EQ(header_of(png), (PngHeader{want_w, want_h, c.depth, c.color_type}))
                << c.channels << " channels, " << c.depth << " bits, " << w << "x" << h;
        }
    }
}

TEST(ImageImport, ShrinksToFitWithoutEnlarging) {
    Importer im;
    struct Case {
        // Both sides are fitted within 200, keeping the aspect ratio, with at least one pixel
        // left. For example, 300x301 becomes 199x200 because 300*200/301 is about 199.3. 1000x3
        // becomes 200x1 although 3*200/1000 is only 0.6. Sizes at or under 200 are never enlarged.
        std::uint32_t w, h, want_w, want_h;
    } cases[] = {{400, 100, 200, 50}, {201, 1, 200, 1},   {150, 150, 150, 150}, {200, 200, 200, 200},
                 {1, 201, 1, 200},    {1000, 3, 200, 1},  {300, 301, 199, 200}, {3, 1000, 1, 200}};
    for (const auto& c : cases) {
        const auto png = im.png("p.png", png_of(pattern(c.w, c.h, 3, 8)));
        EXPECT_EQ(header_of(png), (PngHeader{c.want_w, c.want_h, 8, 2})) << c.w << "x" << c.h;
    }
    // A picture that needs no shrinking comes back pixel for pixel.
    const auto source = pattern(150, 150, 4, 16);
    // A 16-bit RGBA picture within the limit must decode to exactly the same samples, so it is
    // neither resampled nor requantised.
    const auto back = picture::decode(im.png("p.png", png_of(source))).value();
    EXPECT_EQ(back.samples, source.samples);
}

TEST(ImageImport, ShrinkingKeepsFlatColoursAndTransparentEdgesClean) {
    // Flat opaque red beside fully transparent black: the resampler must keep red pure where
    // it is visible (colour weighted by alpha) and not ring beyond the value range.
    picture::Picture p{600, 300, 4, 8, {}};
    p.samples.resize(600 * 300 * 4);
    for (std::uint32_t y = 0; y < 300; ++y)
        for (std::uint32_t x = 0; x < 600; ++x) {
            // Pixels are four bytes each in row order; the right half stays zero, which is fully
            // transparent black.
            auto* px = &p.samples[(y * 600 + x) * 4];
            if (x < 300) px[0] = 255, px[3] = 255;  // red left half; right half all zero
        }
    Importer im;
    const auto out = picture::decode(im.png("edge.png", png_of(p))).value();
    // 600x300 fits as 200x100, three source pixels per output pixel each way, which puts the red
    // edge at output x 100.
    ASSERT_EQ(out.width, 200u);
    ASSERT_EQ(out.height, 100u);
    for (std::uint32_t y = 0; y < 100; ++y)
        for (std::uint32_t x = 0; x < 200; ++x) {
            const auto* px = &out.samples[(y * 200 + x) * 4];
            // Every visible output pixel must be pure red. Averaging colour without alpha
            // weighting would pull edge pixels toward black.
            if (px[3] > 0) {
                EXPECT_EQ(px[0], 255) << x << "," << y;
            }
            EXPECT_EQ(px[1], 0);
            EXPECT_EQ(px[2], 0);
            // Five pixels on each side of the edge are left for the filter's spread; farther in,
            // alpha must be fully opaque or fully clear.
            if (x < 95) {
                EXPECT_EQ(px[3], 255) << x;
            } else if (x > 105) {
                EXPECT_EQ(px[3], 0) << x;
            }
        }
}

TEST(ImageImport, JpegBecomesPngWithoutAlpha) {
    Importer im;
    const auto big = jpeg_of(3000, 2000, false);
    // The 3000x2000 photo must itself fit the 500KB file limit; otherwise the size check would
    // refuse it before any shrinking.
    ASSERT_LE(big.size(), 512000u);
    // 3000x2000 fits as 200x133, since 2000*200/3000 is about 133.3. JPEG output has colour type 2
    // without alpha, and the greyscale scan stays 120x80 with colour type 0.
    EXPECT_EQ(header_of(im.png("photo.jpg", big)), (PngHeader{200, 133, 8, 2}));
    EXPECT_EQ(header_of(im.png("scan.jpeg", jpeg_of(120, 80, true))), (PngHeader{120, 80, 8, 0}));
}

TEST(ImageImport, RefusesWhatItCannotDecode) {
    Importer im;
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                       ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, ';'};
    Bytes bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
    bmp.resize(58, 0);
    const std::string text = "this is not a picture\n";
    Bytes truncated = png_of(pattern(50, 50, 3, 8));
    // Half a valid PNG keeps a valid signature, so only the prefix of its error is checked.
    truncated.resize(truncated.size() / 2);

    EXPECT_EQ(im.error("anim.gif", gif), "Failed to decode image: The image format Gif is not supported");
    EXPECT_EQ(im.error("logo.bmp", bmp), "Failed to decode image: The image format Bmp is not supported");
    EXPECT_EQ(im.error("notes.png", Bytes(text.begin(), text.end())),
              "Failed to decode image: The image format could not be determined");
    // An empty file fails the same way as text, not with a read error.
    EXPECT_EQ(im.error("empty.png", {}), "Failed to decode image: The image format could not be determined");
    EXPECT_EQ(im.error("cut.png", truncated).rfind("Failed to decode image: ", 0), 0u);
}

TEST(ImageImport, SizeLimitIsExactly500KB) {
    Importer im;
    Bytes png = png_of(pattern(64, 64, 3, 8));
    Bytes padded = png;
    // 512000 is exactly 500*1024 bytes; the zero padding after the PNG's end must not affect
    // decoding.
    padded.resize(512000, 0);  // bytes after the end chunk are ignored by decoders
    EXPECT_EQ(header_of(im.png("exact.png", padded)), (PngHeader{64, 64, 8, 2}));
    // One byte more, 512001, is refused.
    padded.push_back(0);
    EXPECT_EQ(im.error("over.png", padded), "Image too large (max 500KB)");
    // Over the limit fails before decoding, whatever the bytes are.
    EXPECT_EQ(im.error("over.txt", Bytes(600000, 'x')), "Image too large (max 500KB)");
}

TEST(ImageImport, RefusesHugePixelCountsBeforeDecoding) {
    Importer im;
    // 10000 x 5001 is 50,010,000 pixels, just over 50,000,000. It is refused from the header
    // alone, since no pixel data exists.
    EXPECT_EQ(im.error("huge.png", png_with_header(10000, 5001)),
              "Failed to decode image: The image is too large: 10000 x 5001 pixels, at most 50000000 pixels are "
              "supported");
    // The same for a JPEG whose frame header declares 20000 x 20000.
    Bytes jpeg = jpeg_of(16, 16, true);
    bool patched = false;
    // Finds the first baseline frame marker, 0xFF 0xC0. After the two-byte length and one-byte
    // precision, height and width follow as big-endian pairs at offsets 5 to 8.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // 0x4E20 is 20000, matching the size in the expected message.
            jpeg[i + 5] = 0x4E, jpeg[i + 6] = 0x20, jpeg[i + 7] = 0x4E, jpeg[i + 8] = 0x20;
            patched = true;
            break;
        }
    ASSERT_TRUE(patched);
    EXPECT_EQ(im.error("huge.jpg", jpeg),
              "Failed to decode image: The image is too large: 20000 x 20000 pixels, at most 50000000 pixels are "
              "supported");
    // Just under the limit, the size check lets it through to the (failing) pixel decoding.
    EXPECT_NE(im.error("big.png", png_with_header(10000, 5000)).find("Failed to decode image: "), std::string::npos);
    EXPECT_EQ(im.error("big.png", png_with_header(10000, 5000)).find("too large"), std::string::npos);
}

TEST(ImageImport, DialogCancelAndAnswers) {
    Importer im;
    // No answer is queued, so the dialog counts as cancelled: the command succeeds with no value.
    auto cancelled = import_image_as_base64(im.app);
    ASSERT_TRUE(cancelled.ok());
    EXPECT_FALSE(cancelled.value().has_value());
    const auto requests = im.dialogs.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, platform::DialogKind::OpenFile);
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].name, "Images");
    EXPECT_EQ(requests[0].filters[0].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "gif", "bmp"}));
    EXPECT_TRUE(requests[0].title.empty());
    EXPECT_FALSE(requests[0].start_dir.has_value());
    // A cancelled import leaves the data folder uncreated.
    EXPECT_FALSE(std::filesystem::exists(im.tmp / "data"));

    tavrel::testing::write_file(im.tmp / "a b.png", to_string(png_of(pattern(10, 10, 1, 8))));
    // A file URL with a percent-encoded space must resolve to the file "a b.png" written above.
    im.dialogs.push_answer("file://" + (im.tmp / "a%20b.png").string());
    auto by_url = import_image_as_base64(im.app);
    ASSERT_TRUE(by_url.ok()) << by_url.error();
    EXPECT_TRUE(by_url.value().has_value());

    im.dialogs.push_answer("https://example.com/a.png");
    // A URL that is not a file URL is refused before any read.
    EXPECT_EQ(import_image_as_base64(im.app).error(), "Invalid file URL");
    im.dialogs.push_answer((im.tmp / "missing.png").string());
    EXPECT_EQ(import_image_as_base64(im.app).error(), "Failed to read image: No such file or directory (os error 2)");
}
