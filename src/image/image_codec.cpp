/*
 * Decodes PNG and JPEG bytes into 8-bit RGBA, encodes RGBA as PNG at a fast or a small setting,
 * resizes RGBA pictures and unpacks Base64 data URLs. decode_image picks the decoder from the
 * leading bytes, and both decoders check width times height against kMaxPixels before allocating
 * pixels. libpng errors pass through png_error_to_exception, which stores the message in a string
 * owned by the calling function and jumps back to its setjmp point, where that message becomes the
 * error.
 */
#include "image/image_codec.hpp"

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "util/base64.hpp"

namespace tavrel {
namespace {

// Pictures beyond this many pixels are refused rather than risk exhausting memory on a
// hostile header (about 16k x 16k).
constexpr std::uint64_t kMaxPixels = 268'435'456;

// Read cursor for libpng's custom read callback; offset counts the bytes already handed out.
struct PngReadSource {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void png_read_from_span(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngReadSource*>(png_get_io_ptr(png));
    // Asking past the end raises a libpng error, which ends the decode with this message instead
    // of reading beyond the span.
    if (src->offset + length > src->bytes.size()) png_error(png, "unexpected end of PNG data");
    std::memcpy(out, src->bytes.data() + src->offset, length);
    src->offset += length;
}

// The error pointer is the caller's message string; png_longjmp does not return but resumes at the
// setjmp in decode_png or encode_png.
void png_error_to_exception(png_structp png, png_const_charp message) {
    auto* slot = static_cast<std::string*>(png_get_error_ptr(png));
    if (slot) *slot = message;
    png_longjmp(png, 1);
}

void png_ignore_warning(png_structp, png_const_charp) {}

Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
    std::string error = "invalid PNG";
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, png_error_to_exception, png_ignore_warning);
    // Before the read struct exists there is no jump buffer, so this failure is returned directly.
    if (!png) return make_error("out of memory");
    png_infop info = png_create_info_struct(png);
    // libpng reports errors through longjmp; everything it owns is released by this guard.
    struct Guard {
        png_structp* png;
        png_infop* info;
        ~Guard() { png_destroy_read_struct(png, info, nullptr); }
    } guard{&png, &info};
    if (!info) return make_error("out of memory");

    PngReadSource source{bytes, 0};
    RgbaImage image;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) return make_error(error);

    png_set_read_fn(png, &source, png_read_from_span);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Checked in 64 bits before any allocation: 20000 x 20000 is 400,000,000 pixels and is
    // refused.
    if (static_cast<std::uint64_t>(width) * height > kMaxPixels) return make_error("image dimensions too large");
    // These transforms make every input 8-bit RGBA: palette and low-depth grey are expanded,
    // 16-bit samples cut to 8, grey copied into RGB, and an opaque 0xFF alpha appended where none
    // exists; interlaced images are deinterlaced during the read.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    rows.resize(height);
    // Each row pointer points into image.pixels at y * width * 4, so libpng writes straight into
    // the result.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return image;
}

Result<RgbaImage> decode_jpeg(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
    if (!tj) return make_error("could not start the JPEG decoder");
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsamp, &colorspace) != 0)
        return make_error(tjGetErrorStr2(tj.get()));
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) * height > kMaxPixels)
        return make_error("image dimensions too large");
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    // Pitch 0 means rows are width * 4 bytes apart. Only a fatal error fails the decode; after a
    // non-fatal one the decoded pixels are still returned.
    if (tjDecompress2(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), image.pixels.data(), width,
                      0, height, TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0 &&
        tjGetErrorCode(tj.get()) == TJERR_FATAL)
        return make_error(tjGetErrorStr2(tj.get()));
    return image;
}

struct PngWriteSink {
    std::vector<std::uint8_t>* out;
};

void png_write_to_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngWriteSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}
void png_flush_nothing(png_structp) {}

}  // namespace

ImageFormat sniff_image_format(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The eight-byte PNG signature and the JPEG start-of-image marker followed by FF; anything
    // else is Unknown, so GIF, BMP and the rest fail in decode_image.
    if (bytes.size() >= 8 && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) return ImageFormat::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) {
    switch (sniff_image_format(bytes)) {
        case ImageFormat::Png: return decode_png(bytes);
        case ImageFormat::Jpeg: return decode_jpeg(bytes);
        default: return make_error("The image format could not be determined");
    }
}

Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image, PngSpeed speed) {
    // The buffer must hold exactly width * height * 4 bytes; a 2 x 3 image needs 24.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return make_error("invalid image buffer");
    std::vector<std::uint8_t> out;
    std::string error = "PNG encoding failed";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, png_error_to_exception, png_ignore_warning);
    if (!png) return make_error("out of memory");
    png_infop info = png_create_info_struct(png);
    struct Guard {
        png_structp* png;
        png_infop* info;
        ~Guard() { png_destroy_write_struct(png, info); }
    } guard{&png, &info};
    if (!info) return make_error("out of memory");
    std::vector<png_bytep> rows(image.height);
    PngWriteSink sink{&out};
    if (setjmp(png_jmpbuf(png))) return make_error(error);

    png_set_write_fn(png, &sink, png_write_to_vector, png_flush_nothing);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (speed == PngSpeed::Fast) {
        // Page images live for one screen update: filtering and deep compression cost
        // several times the render itself for little gain.
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_set_compression_level(png, 1);
    } else {
        // Storage images try every row filter and maximum zlib compression, trading time for size.
        png_set_filter(png, 0, PNG_ALL_FILTERS);
        png_set_compression_level(png, Z_BEST_COMPRESSION);
    }
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return out;
}

// Each output pixel is computed on its own; if the source has no pixels, the requested size is
// returned filled with zeros (transparent black).
RgbaImage resize_image(const RgbaImage& src, std::uint32_t width, std::uint32_t height) {
    RgbaImage dst;
    dst.width = width;
    dst.height = height;
    dst.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    if (width == 0 || height == 0 || src.width == 0 || src.height == 0) return dst;
    const double sx = static_cast<double>(src.width) / width;
    const double sy = static_cast<double>(src.height) / height;
    // Area averaging is used only when neither axis grows; if either axis enlarges, every pixel is
    // sampled bilinearly.
    const bool shrinking = sx >= 1.0 && sy >= 1.0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            double acc[4] = {0, 0, 0, 0};
            if (shrinking) {
                // Area average over the source rectangle this pixel covers, weighting colour
                // by alpha so transparent pixels do not darken edges.
                const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
                double total = 0, alpha_total = 0;
                for (auto py = static_cast<std::uint32_t>(y0); py < std::min<double>(std::ceil(y1), src.height); ++py) {
                    const double wy = std::min<double>(py + 1, y1) - std::max<double>(py, y0);
                    for (auto px = static_cast<std::uint32_t>(x0); px < std::min<double>(std::ceil(x1), src.width); ++px) {
                        const double w = wy * (std::min<double>(px + 1, x1) - std::max<double>(px, x0));
                        const std::uint8_t* p = &src.pixels[(static_cast<std::size_t>(py) * src.width + px) * 4];
                        const double a = p[3] / 255.0;
                        for (int c = 0; c < 3; ++c) acc[c] += p[c] * w * a;
                        acc[3] += p[3] * w;
                        alpha_total += w * a;
                        total += w;
                    }
                }
                // Colour is divided by the alpha-weighted area and alpha by the plain area; if
                // every covered pixel is fully transparent the colour becomes 0.
                for (int c = 0; c < 3; ++c) acc[c] = alpha_total > 0 ? acc[c] / alpha_total : 0;
                acc[3] = total > 0 ? acc[3] / total : 0;
            } else {
                // Pixel centres are aligned: source width 2 to width 4 gives sx = 0.5, so x = 1
                // samples at 0.25, and x = 0 at -0.25, clamped to 0.
                const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, src.width - 1.0);
                const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, src.height - 1.0);
                const auto ix = static_cast<std::uint32_t>(fx), iy = static_cast<std::uint32_t>(fy);
                const std::uint32_t ix1 = std::min(ix + 1, src.width - 1), iy1 = std::min(iy + 1, src.height - 1);
                const double tx = fx - ix, ty = fy - iy;
                auto at = [&](std::uint32_t px, std::uint32_t py, int c) {
                    return static_cast<double>(src.pixels[(static_cast<std::size_t>(py) * src.width + px) * 4 + c]);
                };
                for (int c = 0; c < 4; ++c)
                    acc[c] = (at(ix, iy, c) * (1 - tx) + at(ix1, iy, c) * tx) * (1 - ty) +
                             (at(ix, iy1, c) * (1 - tx) + at(ix1, iy1, c) * tx) * ty;
            }
            std::uint8_t* d = &dst.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>(std::clamp(std::lround(acc[c]), 0L, 255L));
        }
    }
    return dst;
}

Result<std::vector<std::uint8_t>> decode_data_url(std::string_view url) {
    // The text before the first comma is the media part: for "data:image/png;base64,..." it is
    // "image/png;base64", which must end in ";base64"; the media type itself is not checked.
    if (url.substr(0, 5) != "data:") return make_error("not a data URL");
    const auto comma = url.find(',');
    if (comma == std::string_view::npos) return make_error("data URL without data");
    const std::string_view meta = url.substr(5, comma - 5);
    if (meta.size() < 7 || meta.substr(meta.size() - 7) != ";base64") return make_error("data URL is not Base64");
    auto bytes = base64_decode(url.substr(comma + 1));
    if (!bytes) return make_error("invalid Base64 data");
    return std::move(*bytes);
}

}  // namespace tavrel
