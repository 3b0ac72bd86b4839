#pragma once
// Pictures of image elements as image XObjects: decoded from their data URL, stored with
// lossless Flate compression, alpha in a soft mask. A picture used by several stamps of one
// document is embedded once.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include <qpdf/QPDF.hh>

namespace tavrel::engine {

// Pictures claiming more pixels than this are left out, as undecodable ones are: a few
// hundred bytes of PNG header can announce gigabytes of pixels.
inline constexpr std::uint64_t kMaxImagePixels = 50'000'000;

struct ImageSize {
    std::uint32_t width = 0, height = 0;
};

// Reads the size a PNG or JPEG declares, without decoding it. Nothing for other data.
std::optional<ImageSize> peek_image_size(std::span<const std::uint8_t> bytes);

// One per document being written; holds the image XObject made for each distinct `src`.
class ImageXObjectCache {
public:
    explicit ImageXObjectCache(QPDF& pdf) : pdf_(pdf) {}
    // The image XObject for a data URL, or nothing when it cannot be decoded (or is too big).
    std::optional<QPDFObjectHandle> embed(const std::string& src);

private:
    QPDF& pdf_;
    std::unordered_map<std::string, std::optional<QPDFObjectHandle>> by_src_;
};

}  // namespace tavrel::engine
