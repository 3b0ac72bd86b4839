#pragma once
// Pictures for image elements, kept in the channel layout and bit depth they were decoded
// with (grey, grey+alpha, RGB, RGBA; 8 or 16 bits), unlike the shared RGBA codec used for
// page images: a grey signature scan stays grey and a 16-bit logo keeps its depth.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace tavrel::picture {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channels = 0;   // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
    int bit_depth = 8;  // 8 or 16
    // Rows top to bottom, no padding; 16-bit samples big-endian as in PNG.
    std::vector<std::uint8_t> samples;
};

// Decoding refuses pictures with more pixels than this before allocating for them.
constexpr std::uint64_t kMaxPixels = 50'000'000;

// The format named by the leading bytes: "Png", "Jpeg", "Gif", "Bmp", "WebP", "Tiff"...,
// or empty when the bytes match no known format.
std::string identify_format(std::span<const std::uint8_t> bytes);

// Decodes PNG or JPEG. Errors are the decoder's description: "The image format Gif is not
// supported", "The image format could not be determined", or the codec's reason.
Result<Picture> decode(std::span<const std::uint8_t> bytes);

// Resamples with a three-lobe Lanczos filter, separably, colour weighted by alpha.
Picture resize_lanczos3(const Picture& source, std::uint32_t width, std::uint32_t height);

// The size that fits inside max_side by max_side keeping proportions, never enlarging:
// each side rounded half away from zero, at least 1.
std::pair<std::uint32_t, std::uint32_t> fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t max_side);

// PNG in the picture's own layout and depth, compressed for storage.
Result<std::vector<std::uint8_t>> encode_png(const Picture& picture);

}  // namespace tavrel::picture
