/*
 * Turns data-URL pictures into PDF image XObjects for one document. embed decodes the URL, refuses
 * pictures whose declared or decoded pixel count is too large, and splits RGBA into an RGB image
 * plus, when any pixel is not fully opaque, a gray soft mask, each Flate-compressed by
 * image_stream. The result, or the failure, is kept per source string in by_src_. peek_image_size
 * reads only the header, so oversized pictures are refused before decode_image allocates for them.
 */
#include "pdf_engine/image_xobjects.hpp"

#include <zlib.h>

#include "image/image_codec.hpp"

namespace tavrel::engine {

namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

// Relies on the caller having recognised the data as PNG: the eight signature bytes are not
// checked, only that the first chunk is IHDR.
std::optional<ImageSize> peek_png(std::span<const std::uint8_t> b) {
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4).
    if (b.size() < 24 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
    return ImageSize{be32(b, 16), be32(b, 20)};
}

std::optional<ImageSize> peek_jpeg(std::span<const std::uint8_t> b) {
    // Starts after the two start-of-image bytes and walks marker segments. A segment's length
    // counts its own two length bytes, hence the step of 2 + len.
    std::size_t pos = 2;
    while (pos + 4 <= b.size()) {
        if (b[pos] != 0xFF) return std::nullopt;
        std::uint8_t marker = b[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // SOI, TEM and the restart markers have no length field.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        std::size_t len = (std::size_t{b[pos + 2]} << 8) | b[pos + 3];
        // C0 to CF are frame headers except C4, C8 and CC. A frame header holds precision at +4,
        // height at +5 and width at +7.
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (pos + 9 > b.size()) return std::nullopt;
            return ImageSize{static_cast<std::uint32_t>((b[pos + 7] << 8) | b[pos + 8]),
                             static_cast<std::uint32_t>((b[pos + 5] << 8) | b[pos + 6])};
        }
        if (len < 2) return std::nullopt;
        pos += 2 + len;
    }
    return std::nullopt;
}

// An empty result means failure, and image_stream then stores the bytes uncompressed and without
// /Filter.
std::string deflate(const std::string& raw) {
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

QPDFObjectHandle image_stream(QPDF& pdf, std::uint32_t width, std::uint32_t height, const char* color_space,
                              const std::string& raw) {
    std::string packed = deflate(raw);
    auto stream = packed.empty() ? pdf.newStream(raw) : pdf.newStream(packed);
    auto dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(color_space));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    if (!packed.empty()) dict.replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
    return stream;
}

}  // namespace

std::optional<ImageSize> peek_image_size(std::span<const std::uint8_t> bytes) {
    switch (sniff_image_format(bytes)) {
        case ImageFormat::Png: return peek_png(bytes);
        case ImageFormat::Jpeg: return peek_jpeg(bytes);
        default: return std::nullopt;
    }
}

std::optional<QPDFObjectHandle> ImageXObjectCache::embed(const std::string& src) {
    if (auto it = by_src_.find(src); it != by_src_.end()) return it->second;
    // The slot is created empty before decoding, so a source that fails is remembered and not
    // decoded again. References to unordered_map elements survive later insertions.
    std::optional<QPDFObjectHandle>& slot = by_src_[src];

    auto bytes = decode_data_url(src);
    if (!bytes.ok()) return slot;
    auto declared = peek_image_size(bytes.value());
    if (declared && std::uint64_t{declared->width} * declared->height > kMaxImagePixels) return slot;
    auto decoded = decode_image(bytes.value());
    if (!decoded.ok()) return slot;
    const RgbaImage& img = decoded.value();
    std::uint64_t pixels = std::uint64_t{img.width} * img.height;
    // The declared size is missing for formats peek_image_size does not read, so the decoded size
    // is checked again. The length check guards the four-byte reads below.
    if (pixels == 0 || pixels > kMaxImagePixels || img.pixels.size() < pixels * 4) return slot;

    std::string rgb(pixels * 3, '\0');
    std::string alpha(pixels, '\0');
    bool opaque = true;
    for (std::uint64_t i = 0; i < pixels; ++i) {
        rgb[3 * i] = static_cast<char>(img.pixels[4 * i]);
        rgb[3 * i + 1] = static_cast<char>(img.pixels[4 * i + 1]);
        rgb[3 * i + 2] = static_cast<char>(img.pixels[4 * i + 2]);
        alpha[i] = static_cast<char>(img.pixels[4 * i + 3]);
        opaque = opaque && img.pixels[4 * i + 3] == 255;
    }
    auto image = image_stream(pdf_, img.width, img.height, "/DeviceRGB", rgb);
    if (!opaque)
        image.getDict().replaceKey("/SMask", image_stream(pdf_, img.width, img.height, "/DeviceGray", alpha));
    slot = image;
    return slot;
}

}  // namespace tavrel::engine
