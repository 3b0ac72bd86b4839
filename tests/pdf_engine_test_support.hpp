/*
 * Shared helpers for the engine tests. A typical test makes a TempDir, writes a document through
 * the engine, renders one page with render_page into an RGB Raster, then measures where a colour
 * sits with find_color and the PixelBox it returns. run_command runs every external tool through
 * the shell and captures its combined output; qpdf_check and the pdftoppm and mutool renderers
 * build on it. pdfium is loaded with dlopen instead. It is set up and torn down on each call, so
 * no library state carries over between renders.
 */
#pragma once
// Helpers shared by the engine tests: stamps, appearance content, running the reference
// readers (qpdf, pdftoppm, mutool) and finding coloured areas in their renders.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <set>
#include <dlfcn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "model/stamp_records.hpp"

namespace tavrel::engine_test {

namespace fs = std::filesystem;

// Absolute path of a file in the corpus folder, which the build fixes through TAVREL_CORPUS_DIR.
inline std::string corpus(const std::string& name) { return std::string(TAVREL_CORPUS_DIR) + "/" + name; }

// Only the size, the template and the elements are set; page, position and rotation keep
// SaveStamp's defaults. With no elements argument the optional stays empty, which is not the same
// as an empty vector.
inline SaveStamp make_stamp(double width, double height, std::optional<std::vector<StampElement>> elements = {}) {
    SaveStamp s;
    s.template_id = "test";
    s.template_name = "Test";
    s.width = width;
    s.height = height;
    s.elements = std::move(elements);
    return s;
}

// A stamp filled magenta in its upper half and cyan in its lower half: where it lands and
// which way up it stands can both be read off a render.
inline SaveStamp two_tone_stamp(std::uint64_t page, double x, double y, double w, double h,
                                std::optional<double> rotation = {}) {
    // Each band is h / 2 high. The top band starts at element y 0 and the bottom band at y h / 2,
    // so for h 30 they cover 0..15 and 15..30.
    RectElement top;
    top.x = 0, top.y = 0, top.w = w, top.h = h / 2, top.fill = "#ff00ff";
    RectElement bottom;
    bottom.x = 0, bottom.y = h / 2, bottom.w = w, bottom.h = h / 2, bottom.fill = "#00ffff";
    SaveStamp s = make_stamp(w, h, std::vector<StampElement>{top, bottom});
    s.page_index = page;
    s.x = x, s.y = y;
    s.rotation = rotation;
    return s;
}

// Splits on newlines only. A last line with no newline is still returned, and a trailing newline
// adds no empty line.
inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

inline std::string stream_text(QPDFObjectHandle stream) {
    // qpdf_dl_all removes every filter, so tests compare plain content operators rather than
    // compressed bytes.
    auto data = stream.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random draws make the name unlikely to clash with another test run at the same time.
        path_ = fs::temp_directory_path() / ("tavrel-engine-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct CommandResult {
    int status = -1;
    std::string output;  // standard output and error together
};

inline CommandResult run_command(const std::string& command) {
    CommandResult r;
    // The shell gets stderr redirected into the same pipe, so output holds both streams in the
    // order they arrive.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    int status = pclose(pipe);
    // The exit code is taken only when the child exited normally; death by a signal leaves -1, as
    // a failed popen does.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string shell_quote(const std::string& s) { return "'" + s + "'"; }

// qpdf --check passes without errors (warnings allowed only when `allow_warnings`).
inline ::testing::AssertionResult qpdf_check(const std::string& path) {
    auto r = run_command("qpdf --check " + shell_quote(path));
    // qpdf exits 0 when the file is clean and 3 when it found only warnings. Anything else fails
    // and carries qpdf's own text.
    if (r.status == 0 || r.status == 3) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "qpdf --check " << path << ": " << r.output;
}

struct Raster {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // Pixels are packed row by row, three bytes each; callers must keep x in 0..width-1 and y in
    // 0..height-1.
    std::array<int, 3> at(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline std::optional<Raster> read_ppm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    // Accepts only binary P6 with maxval 255, which means one byte per channel.
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    // Consumes the single whitespace byte between the header and the pixel data; without this,
    // every sample would be read one byte late.
    in.get();
    Raster r{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    // A file shorter than width * height * 3 leaves the stream failed, so a truncated image gives
    // nullopt.
    if (!in) return std::nullopt;
    return r;
}

enum class Reader { Pdftoppm, Mutool, Pdfium };

inline const char* reader_name(Reader r) {
    return r == Reader::Pdftoppm ? "pdftoppm" : r == Reader::Mutool ? "mutool" : "pdfium";
}

// Renders with the rendering library the application itself loads (lib/libpdfium.so),
// annotations included, at one pixel per point.
inline std::optional<Raster> render_with_pdfium(const std::string& pdf, int page_index) {
    std::string lib = std::string(TAVREL_SOURCE_DIR) + "/lib/libpdfium.so";
#ifdef TAVREL_SANITIZE
    // RTLD_DEEPBIND makes pdfium resolve its own symbols before those already in the process.
    // Sanitizer builds leave the flag out because the sanitizer runtimes refuse it.
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
#else
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
#endif
    if (!handle) return std::nullopt;
    auto sym = [&](const char* name) { return dlsym(handle, name); };
    using Doc = void*;
    auto init = reinterpret_cast<void (*)()>(sym("FPDF_InitLibrary"));
    auto destroy = reinterpret_cast<void (*)()>(sym("FPDF_DestroyLibrary"));
    auto load = reinterpret_cast<Doc (*)(const char*, const char*)>(sym("FPDF_LoadDocument"));
    auto close_doc = reinterpret_cast<void (*)(Doc)>(sym("FPDF_CloseDocument"));
    auto load_page = reinterpret_cast<void* (*)(Doc, int)>(sym("FPDF_LoadPage"));
    auto close_page = reinterpret_cast<void (*)(void*)>(sym("FPDF_ClosePage"));
    auto width_of = reinterpret_cast<float (*)(void*)>(sym("FPDF_GetPageWidthF"));
    auto height_of = reinterpret_cast<float (*)(void*)>(sym("FPDF_GetPageHeightF"));
    auto bitmap_create = reinterpret_cast<void* (*)(int, int, int)>(sym("FPDFBitmap_Create"));
    auto bitmap_fill = reinterpret_cast<int (*)(void*, int, int, int, int, unsigned long)>(sym("FPDFBitmap_FillRect"));
    auto bitmap_buffer = reinterpret_cast<std::uint8_t* (*)(void*)>(sym("FPDFBitmap_GetBuffer"));
    auto bitmap_stride = reinterpret_cast<int (*)(void*)>(sym("FPDFBitmap_GetStride"));
    auto bitmap_destroy = reinterpret_cast<void (*)(void*)>(sym("FPDFBitmap_Destroy"));
    auto render = reinterpret_cast<void (*)(void*, void*, int, int, int, int, int, int)>(sym("FPDF_RenderPageBitmap"));
    std::optional<Raster> out;
    // Initialise, render, then destroy and dlclose: each render starts from a freshly loaded
    // library.
    init();
    if (Doc doc = load(pdf.c_str(), nullptr)) {
        if (void* page = load_page(doc, page_index)) {
            int w = static_cast<int>(std::ceil(width_of(page))), h = static_cast<int>(std::ceil(height_of(page)));
            // An alpha argument of 0 gives a four-byte BGRx bitmap, which the pixel copy below
            // assumes.
            void* bitmap = bitmap_create(w, h, 0);
            // Filled white first so that areas the page does not paint read as white, as they do
            // in the other readers.
            bitmap_fill(bitmap, 0, 0, w, h, 0xFFFFFFFF);
            // No rotation, and the annotation flag set, so stamps still held as annotations are
            // drawn too.
            render(bitmap, page, 0, 0, w, h, 0, 0x01 /* FPDF_ANNOT */);
            Raster r{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
            const std::uint8_t* buf = bitmap_buffer(bitmap);
            int stride = bitmap_stride(bitmap);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Rows are stride bytes apart, which can be more than 4 * w, so the row offset
                    // uses the stride rather than the width.
                    const std::uint8_t* p = buf + static_cast<std::size_t>(y) * stride + x * 4;  // BGRx
                    std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
                    r.rgb[i] = p[2], r.rgb[i + 1] = p[1], r.rgb[i + 2] = p[0];
                }
            out = std::move(r);
            bitmap_destroy(bitmap);
            close_page(page);
        }
        close_doc(doc);
    }
    destroy();
    dlclose(handle);
    return out;
}

// Renders one page (zero-based) at 72 dpi, one pixel per point of the displayed page.
inline std::optional<Raster> render_page(const std::string& pdf, int page_index, Reader reader, const TempDir& dir) {
    if (reader == Reader::Pdfium) return render_with_pdfium(pdf, page_index);
    // The file name is made per reader and page, so a render only overwrites an earlier render of
    // the same reader and page in this TempDir.
    std::string out = dir.file(std::string("render-") + reader_name(reader) + "-" + std::to_string(page_index));
    std::string page = std::to_string(page_index + 1);
    // pdftoppm takes 1-based first and last pages and, with -singlefile, writes exactly out.ppm.
    // mutool is given the .ppm path itself, so both end at out + ".ppm". -cropbox renders the crop
    // box, which is the area viewers show.
    std::string cmd =
        reader == Reader::Pdftoppm
            ? "pdftoppm -cropbox -r 72 -f " + page + " -l " + page + " -singlefile " + shell_quote(pdf) + " " + shell_quote(out)
            : "mutool draw -q -r 72 -o " + shell_quote(out + ".ppm") + " " + shell_quote(pdf) + " " + page;
    auto r = run_command(cmd);
    if (r.status != 0) return std::nullopt;
    return read_ppm(out + ".ppm");
}

struct PixelBox {
    // Starts inverted, with huge minima and maxima of -1, so the first match sets all four bounds;
    // a count of 0 means nothing matched.
    int minx = 1 << 30, miny = 1 << 30, maxx = -1, maxy = -1;
    long count = 0;
    bool empty() const { return count == 0; }
    // Centre of the covered pixel span: minx 10 and maxx 19 span x 10..20, which gives 15.0.
    double cx() const { return (minx + maxx + 1) / 2.0; }
    double cy() const { return (miny + maxy + 1) / 2.0; }
    int width() const { return maxx - minx + 1; }
    int height() const { return maxy - miny + 1; }
};

struct Window {
    // Half-open bounds, x0 <= x < x1. The defaults cover any raster, since find_color also clips
    // the window to the raster's size.
    int x0 = 0, y0 = 0, x1 = 1 << 30, y1 = 1 << 30;
};

// Bounding box of the pixels within `tolerance` of `color`, inside `window`.
inline PixelBox find_color(const Raster& r, std::array<int, 3> color, Window window = {}, int tolerance = 40) {
    PixelBox box;
    // The window is clipped to the raster, so a window reaching past the edge scans only real
    // pixels.
    for (int y = std::max(0, window.y0); y < std::min(r.height, window.y1); ++y)
        for (int x = std::max(0, window.x0); x < std::min(r.width, window.x1); ++x) {
            auto p = r.at(x, y);
            // Every channel must lie within tolerance. With 40, a pixel of (230, 30, 240) counts
            // as magenta.
            if (std::abs(p[0] - color[0]) <= tolerance && std::abs(p[1] - color[1]) <= tolerance &&
                std::abs(p[2] - color[2]) <= tolerance) {
                box.minx = std::min(box.minx, x), box.maxx = std::max(box.maxx, x);
                box.miny = std::min(box.miny, y), box.maxy = std::max(box.maxy, y);
                ++box.count;
            }
        }
    return box;
}

constexpr std::array<int, 3> kMagenta{255, 0, 255};
constexpr std::array<int, 3> kCyan{0, 255, 255};

inline int page_count(const std::string& path) {
    QPDF pdf;
    // Warnings are suppressed so damaged corpus files do not print while their pages are counted.
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    return static_cast<int>(pdf.getAllPages().size());
}

inline std::string read_file(const std::string& path) {
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tavrel::engine_test
