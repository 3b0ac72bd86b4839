/*
 * Decodes PNG and JPEG bytes into a Picture of interleaved samples, resamples it with a separable
 * Lanczos-3 filter, and encodes the result back to PNG. decode picks the decoder from the leading
 * magic bytes, and both decoders refuse images above kMaxPixels before allocating the pixel
 * buffer. Pictures hold 1 to 4 channels at 8 or 16 bits, with 16-bit samples stored high byte
 * first; resize_lanczos3 and encode_png both read and write that layout. libpng reports errors by
 * longjmp, so its state lives in small RAII holders declared before setjmp. Its callbacks write
 * the message into a string that the caller then returns.
 */
#include "commands/stamps/picture.hpp"

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <numbers>

namespace tavrel::picture {
namespace {

// Returns false when the span is too short to hold the magic at that offset, so short inputs are
// never read past their end.
bool starts_with(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view magic) {
    if (bytes.size() < offset + magic.size()) return false;
    return std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

Error too_many_pixels(std::uint64_t width, std::uint64_t height) {
    return make_error("The image is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels, at most " + std::to_string(kMaxPixels) + " pixels are supported");
}

// ---- PNG ----------------------------------------------------------------------------------

struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

// libpng's read callback copies the next length bytes from the span and advances the offset.
// Running out raises a libpng error, which unwinds through png_record_error to the setjmp in
// decode_png.
void png_read_span(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // The offset never passes the span's size, so the subtraction cannot wrap.
    if (length > src->bytes.size() - src->offset) png_error(png, "unexpected end of PNG data");
    std::memcpy(out, src->bytes.data() + src->offset, length);
    src->offset += length;
}

// Stores libpng's message in the string registered as the error pointer, then jumps back to the
// caller's setjmp, which returns that string as the error.
void png_record_error(png_structp png, png_const_charp message) {
    if (auto* slot = static_cast<std::string*>(png_get_error_ptr(png))) *slot = message;
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop decoding or encoding.
void png_ignore_warning(png_structp, png_const_charp) {}

// Kept apart from decode_png's locals: libpng returns through longjmp, so nothing with a
// destructor may live in the frame that calls setjmp after it.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Frees the libpng structs on every return from decode_png, including the one taken after a
    // longjmp.
    ~PngRead() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Reads a 32-bit big-endian integer, the byte order PNG uses; the caller must ensure that at + 4
// does not exceed the size.
std::uint32_t read_be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

Result<Picture> decode_png(std::span<const std::uint8_t> bytes) {
    // The size stands in the first chunk; refuse before libpng reads further.
    if (bytes.size() >= 24 && starts_with(bytes, 12, "IHDR")) {
        const std::uint64_t w = read_be32(bytes, 16), h = read_be32(bytes, 20);
        // The 64-bit product keeps two 32-bit sides from overflowing: 70000 x 70000 compares
        // correctly against kMaxPixels.
        if (w * h > kMaxPixels) return too_many_pixels(w, h);
    }
    // This text is overwritten with libpng's own message when libpng reports an error.
    std::string error = "invalid PNG data";
    bool too_large = false;
    PngRead read;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, png_record_error, png_ignore_warning);
    if (!read.png) return make_error("out of memory");
    read.info = png_create_info_struct(read.png);
    if (!read.info) return make_error("out of memory");
    PngSource source{bytes, 0};
    Picture pic;
    std::vector<png_bytep> rows;

    // setjmp returns nonzero when a libpng error longjmps back, and any libpng call below may land
    // here.
    if (setjmp(png_jmpbuf(read.png))) return make_error(error);
    png_set_read_fn(read.png, &source, png_read_span);
    // The pixel count below is the limit that matters, not libpng's per-side default.
    png_set_user_limits(read.png, 0x7fffffff, 0x7fffffff);
    png_read_info(read.png, read.info);
    const png_uint_32 width = png_get_image_width(read.png, read.info);
    const png_uint_32 height = png_get_image_height(read.png, read.info);
    // The limit is checked again against libpng's own parse, because the quick check above runs
    // only when IHDR sits where expected.
    if (static_cast<std::uint64_t>(width) * height > kMaxPixels) {
        // Only a flag is set here; the error is built after the branch, outside the libpng calls.
        too_large = true;
    } else {
        // Palette and low-depth grey expand to 8 bits; a transparency chunk becomes alpha.
        // 16-bit samples stay 16-bit, in PNG byte order.
        const int color_type = png_get_color_type(read.png, read.info);
        if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(read.png);
        if (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(read.png, read.info) < 8)
            png_set_expand_gray_1_2_4_to_8(read.png);
        if (png_get_valid(read.png, read.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(read.png);
        // For interlaced images this makes png_read_image run every pass, so each row comes out
        // whole.
        png_set_interlace_handling(read.png);
        // Applies the requested transformations, so that the channel count, depth and row size
        // read below describe the expanded output.
        png_read_update_info(read.png, read.info);

        pic.width = width;
        pic.height = height;
        pic.channels = png_get_channels(read.png, read.info);
        pic.bit_depth = png_get_bit_depth(read.png, read.info);
        const std::size_t row_bytes = png_get_rowbytes(read.png, read.info);
        // Rows point into one contiguous buffer, so libpng writes the pixels straight into
        // pic.samples.
        pic.samples.resize(row_bytes * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = pic.samples.data() + row_bytes * y;
        png_read_image(read.png, rows.data());
        // Reads the chunks after the image data, so a corrupt or truncated tail is still reported
        // as an error.
        png_read_end(read.png, nullptr);
    }
    if (too_large) return too_many_pixels(width, height);
    return pic;
}

// ---- JPEG ---------------------------------------------------------------------------------

Result<Picture> decode_jpeg(std::span<const std::uint8_t> bytes) {
    // The unique_ptr with tjDestroy releases the decoder handle on every return path.
    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
    if (!tj) return make_error("could not start the JPEG decoder");
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    const auto size = static_cast<unsigned long>(bytes.size());
    // The header gives the size and colourspace without decoding pixels, so the pixel limit is
    // checked before the buffer is allocated.
    if (tjDecompressHeader3(tj.get(), bytes.data(), size, &width, &height, &subsamp, &colorspace) != 0)
        return make_error(tjGetErrorStr2(tj.get()));
    if (width <= 0 || height <= 0) return make_error("invalid JPEG size");
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels)
        return too_many_pixels(width, height);

    const bool grey = colorspace == TJCS_GRAY;
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // Grey decodes to 1 channel, CMYK and YCCK decode to 4 and are converted below, and everything
    // else decodes to RGB.
    const int format = grey ? TJPF_GRAY : cmyk ? TJPF_CMYK : TJPF_RGB;
    const int decoded_channels = grey ? 1 : cmyk ? 4 : 3;
    std::vector<std::uint8_t> decoded(static_cast<std::size_t>(width) * height * decoded_channels);
    // A non-fatal error keeps the decoded pixels; only TJERR_FATAL fails the decode.
    if (tjDecompress2(tj.get(), bytes.data(), size, decoded.data(), width, 0, height, format, TJFLAG_ACCURATEDCT) !=
            0 &&
        tjGetErrorCode(tj.get()) == TJERR_FATAL)
        return make_error(tjGetErrorStr2(tj.get()));

    Picture pic;
    pic.width = static_cast<std::uint32_t>(width);
    pic.height = static_cast<std::uint32_t>(height);
    pic.bit_depth = 8;
    if (!cmyk) {
        pic.channels = decoded_channels;
        pic.samples = std::move(decoded);
        return pic;
    }
    // CMYK JPEGs (Adobe applications write them inverted) become RGB.
    pic.channels = 3;
    pic.samples.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
        // Each of the first three samples is multiplied by the fourth and divided by 255, rounded.
        // With k = 255, a sample of 200 gives (51000 + 127) / 255 = 200; with k = 0 it gives 0.
        const unsigned k = decoded[i * 4 + 3];
        for (int c = 0; c < 3; ++c) pic.samples[i * 3 + c] = static_cast<std::uint8_t>((decoded[i * 4 + c] * k + 127) / 255);
    }
    return pic;
}

// ---- Resampling ---------------------------------------------------------------------------

double lanczos3(double x) {
    // The kernel is sinc(x) times sinc(x/3) for |x| < 3 and zero beyond. Near 0 it returns the
    // limit 1 to avoid computing 0/0.
    x = std::abs(x);
    if (x < 1e-12) return 1.0;
    if (x >= 3.0) return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Contributions of source samples to each destination sample along one axis.
struct Taps {
    // first is the index of the first contributing source sample, and weights[k] applies to source
    // sample first + k.
    std::size_t first = 0;
    std::vector<double> weights;
};

std::vector<Taps> make_taps(std::uint32_t source, std::uint32_t dest) {
    // Example: shrinking 400 to 200 gives ratio 2, scale 2 and support 6. For d = 0 the centre is
    // 1.0, so source samples 0 to 6 contribute with weights lanczos3((s - 0.5) / 2). When
    // enlarging, the ratio is below 1 and the scale stays 1.
    const double ratio = static_cast<double>(source) / dest;
    const double scale = std::max(ratio, 1.0);  // widen the filter when shrinking
    const double support = 3.0 * scale;
    std::vector<Taps> out(dest);
    for (std::uint32_t d = 0; d < dest; ++d) {
        const double centre = (d + 0.5) * ratio;
        // The window is clipped to the range [0, source) at the image edges. The renormalisation
        // below makes the clipped weights still sum to 1.
        const auto lo = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support)));
        const auto hi = static_cast<std::int64_t>(std::min<double>(source, std::ceil(centre + support)));
        Taps& t = out[d];
        t.first = static_cast<std::size_t>(lo);
        double sum = 0;
        for (std::int64_t s = lo; s < hi; ++s) {
            // Sample centres sit at s + 0.5, so pixel areas line up, not pixel corners.
            const double w = lanczos3((s + 0.5 - centre) / scale);
            t.weights.push_back(w);
            sum += w;
        }
        // Normalising the weights to a sum of 1 keeps a flat area at its value. The zero check
        // avoids a division when every weight is 0.
        if (sum != 0)
            for (double& w : t.weights) w /= sum;
    }
    return out;
}

double sample_at(const Picture& p, std::size_t index) {
    // index counts samples, not bytes. A 16-bit sample is two bytes, high byte first.
    if (p.bit_depth == 16) return (p.samples[index * 2] << 8) | p.samples[index * 2 + 1];
    return p.samples[index];
}

}  // namespace

// Returns a format name for each recognised signature, or an empty string. Only Png and Jpeg are
// decoded; the other names only feed the "not supported" message.
std::string identify_format(std::span<const std::uint8_t> bytes) {
    if (starts_with(bytes, 0, "\x89PNG\r\n\x1a\n")) return "Png";
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "Jpeg";
    if (starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a")) return "Gif";
    if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return "WebP";
    if (starts_with(bytes, 0, "II*\0") || starts_with(bytes, 0, "MM\0*")) return "Tiff";
    if (starts_with(bytes, 0, "BM")) return "Bmp";
    // The explicit length is needed because the literal contains zero bytes, which a plain const
    // char* view would cut short.
    if (starts_with(bytes, 0, std::string_view("\0\0\1\0", 4))) return "Ico";
    if (starts_with(bytes, 0, "#?RADIANCE")) return "Hdr";
    if (starts_with(bytes, 0, "\x76\x2f\x31\x01")) return "OpenExr";
    if (starts_with(bytes, 0, "farbfeld")) return "Farbfeld";
    if (starts_with(bytes, 4, "ftypavif")) return "Avif";
    if (starts_with(bytes, 0, "qoif")) return "Qoi";
    if (starts_with(bytes, 0, "DDS ")) return "Dds";
    // Recognises the Netpbm-style headers P1 to P7.
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7') return "Pnm";
    return {};
}

Result<Picture> decode(std::span<const std::uint8_t> bytes) {
    const std::string format = identify_format(bytes);
    if (format == "Png") return decode_png(bytes);
    if (format == "Jpeg") return decode_jpeg(bytes);
    if (format.empty()) return make_error("The image format could not be determined");
    return make_error("The image format " + format + " is not supported");
}

// Example: 800 x 400 with max 200 gives f = min(0.25, 0.5) = 0.25, so the result is 200 x 100.
// Both sides are scaled by the same factor to keep the aspect ratio.
std::pair<std::uint32_t, std::uint32_t> fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t max_side) {
    if (width <= max_side && height <= max_side) return {width, height};
    const double f = std::min(static_cast<double>(max_side) / width, static_cast<double>(max_side) / height);
    auto side = [&](std::uint32_t v) {
        // Each side is at least 1: 10000 x 10 gives f = 0.02, so the height rounds from 0.2 up to
        // 1.
        return static_cast<std::uint32_t>(std::max<long long>(1, std::llround(v * f)));
    };
    return {side(width), side(height)};
}

Picture resize_lanczos3(const Picture& src, std::uint32_t width, std::uint32_t height) {
    const int ch = src.channels;
    // With 2 or 4 channels, the last channel is alpha.
    const bool has_alpha = ch == 2 || ch == 4;
    const double max_value = src.bit_depth == 16 ? 65535.0 : 255.0;
    const auto htaps = make_taps(src.width, width);
    const auto vtaps = make_taps(src.height, height);

    // Horizontal pass first: the intermediate is only `width` columns wide. Colour is
    // multiplied by alpha so that the colour of invisible pixels does not bleed into edges.
    std::vector<double> mid(static_cast<std::size_t>(width) * src.height * ch);
    std::vector<double> row(static_cast<std::size_t>(src.width) * ch);
    for (std::uint32_t y = 0; y < src.height; ++y) {
        const std::size_t base = static_cast<std::size_t>(y) * src.width * ch;
        for (std::uint32_t x = 0; x < src.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(x) * ch;
            // Alpha is scaled to the range 0..1, and every colour channel is premultiplied by it
            // before filtering.
            const double alpha = has_alpha ? sample_at(src, base + i + ch - 1) / max_value : 1.0;
            for (int c = 0; c < ch; ++c) {
                const double v = sample_at(src, base + i + c);
                row[i + c] = (has_alpha && c < ch - 1) ? v * alpha : v;
            }
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const Taps& t = htaps[x];
            double* out = &mid[(static_cast<std::size_t>(y) * width + x) * ch];
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const double* in = &row[(t.first + k) * ch];
                for (int c = 0; c < ch; ++c) out[c] += in[c] * t.weights[k];
            }
        }
    }

    Picture dst;
    dst.width = width;
    dst.height = height;
    dst.channels = ch;
    dst.bit_depth = src.bit_depth;
    const int bytes_per_sample = src.bit_depth == 16 ? 2 : 1;
    dst.samples.resize(static_cast<std::size_t>(width) * height * ch * bytes_per_sample);
    std::vector<double> acc(ch);
    for (std::uint32_t y = 0; y < height; ++y) {
        const Taps& t = vtaps[y];
        for (std::uint32_t x = 0; x < width; ++x) {
            std::fill(acc.begin(), acc.end(), 0.0);
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const double* in = &mid[((t.first + k) * width + x) * ch];
                for (int c = 0; c < ch; ++c) acc[c] += in[c] * t.weights[k];
            }
            if (has_alpha) {
                // Negative filter lobes can push alpha outside its range, so it is clamped. Colour
                // is then divided by alpha to undo the premultiplication, and a fully transparent
                // result gets colour 0.
                const double alpha = std::clamp(acc[ch - 1], 0.0, max_value);
                acc[ch - 1] = alpha;
                for (int c = 0; c < ch - 1; ++c) acc[c] = alpha > 0 ? acc[c] * max_value / alpha : 0.0;
            }
            const std::size_t o = (static_cast<std::size_t>(y) * width + x) * ch;
            for (int c = 0; c < ch; ++c) {
                // Rounds and clamps each value into the sample range, because filter overshoot can
                // leave values below 0 or above the maximum.
                const auto v = static_cast<unsigned>(std::clamp(std::lround(acc[c]), 0L, static_cast<long>(max_value)));
                if (bytes_per_sample == 2) {
                    // Writes the high byte first, the same layout that decode_png produces and
                    // that PNG expects.
                    dst.samples[(o + c) * 2] = static_cast<std::uint8_t>(v >> 8);
                    dst.samples[(o + c) * 2 + 1] = static_cast<std::uint8_t>(v & 0xFF);
                } else {
                    dst.samples[o + c] = static_cast<std::uint8_t>(v);
                }
            }
        }
    }
    return dst;
}

namespace {

struct PngSink {
    std::vector<std::uint8_t>* out;
};

// libpng's write callback appends each block of encoded bytes to the output vector.
void png_write_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}
// The output is in memory, so there is nothing to flush.
void png_flush_nothing(png_structp) {}

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Frees the write structs on every return from encode_png, including after a longjmp.
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(const Picture& pic) {
    // The table is indexed by channel count; entry 0 is never used because fewer than 1 channel is
    // rejected.
    static constexpr int kColorTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                          PNG_COLOR_TYPE_RGBA};
    // bit_depth / 8 gives 1 or 2 bytes per sample: 10 pixels of RGBA at 16 bits take 80 bytes.
    const std::size_t row_bytes = static_cast<std::size_t>(pic.width) * pic.channels * (pic.bit_depth / 8);
    // The buffer is validated before libpng starts, so a malformed Picture fails without going
    // through the longjmp path.
    if (pic.width == 0 || pic.height == 0 || pic.channels < 1 || pic.channels > 4 ||
        (pic.bit_depth != 8 && pic.bit_depth != 16) || pic.samples.size() != row_bytes * pic.height)
        return make_error("invalid picture buffer");

    std::vector<std::uint8_t> out;
    std::string error = "PNG encoding failed";
    PngWrite write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, png_record_error, png_ignore_warning);
    if (!write.png) return make_error("out of memory");
    write.info = png_create_info_struct(write.png);
    if (!write.info) return make_error("out of memory");
    std::vector<png_bytep> rows(pic.height);
    for (std::uint32_t y = 0; y < pic.height; ++y)
        rows[y] = const_cast<png_bytep>(pic.samples.data() + row_bytes * y);
    PngSink sink{&out};

    // A libpng error during the steps below jumps back here and returns the recorded message.
    if (setjmp(png_jmpbuf(write.png))) return make_error(error);
    png_set_write_fn(write.png, &sink, png_write_vector, png_flush_nothing);
    png_set_IHDR(write.png, write.info, pic.width, pic.height, pic.bit_depth, kColorTypes[pic.channels],
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Trying every filter at the highest compression level makes the data URL smaller at the cost
    // of encoding time.
    png_set_filter(write.png, 0, PNG_ALL_FILTERS);
    png_set_compression_level(write.png, Z_BEST_COMPRESSION);
    png_write_info(write.png, write.info);
    png_write_image(write.png, rows.data());
    // After png_write_end, out holds the complete PNG file.
    png_write_end(write.png, nullptr);
    return out;
}

}  // namespace tavrel::picture
