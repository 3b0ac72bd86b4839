#pragma once
// Picture decoding and encoding shared by image import, page rendering and the engine.
// Pixels are 8-bit RGBA, rows top to bottom, no padding.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace tavrel {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
};

enum class ImageFormat { Unknown, Png, Jpeg };

// Recognises PNG and JPEG by their leading bytes.
ImageFormat sniff_image_format(std::span<const std::uint8_t> bytes);

// Decodes PNG or JPEG (recognised by content) into RGBA. Error texts are the codec's reason.
Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes);

enum class PngSpeed {
    Fast,     // no row filter, zlib level 1: page images, made and thrown away at once
    Compact,  // adaptive filters, best compression: pictures stored in files
};

Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image, PngSpeed speed);

// Resamples to the given size (area averaging when shrinking, bilinear otherwise).
RgbaImage resize_image(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

// Splits "data:<mime>;base64,<data>" into its decoded bytes; error for any other form.
Result<std::vector<std::uint8_t>> decode_data_url(std::string_view url);

}  // namespace tavrel
