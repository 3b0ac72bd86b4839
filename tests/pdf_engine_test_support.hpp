#pragma once
// Helpers shared by the engine tests: stamps, appearance content, running the reference
// readers (qpdf, pdftoppm, mutool) and finding coloured areas in their renders.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <set>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "model/stamp_records.hpp"

namespace tavrel::engine_test {

namespace fs = std::filesystem;

inline std::string corpus(const std::string& name) { return std::string(TAVREL_CORPUS_DIR) + "/" + name; }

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

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

inline std::string stream_text(QPDFObjectHandle stream) {
    auto data = stream.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("tavrel-engine-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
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
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string shell_quote(const std::string& s) { return "'" + s + "'"; }

// qpdf --check passes without errors (warnings allowed only when `allow_warnings`).
inline ::testing::AssertionResult qpdf_check(const std::string& path) {
    auto r = run_command("qpdf --check " + shell_quote(path));
    if (r.status == 0 || r.status == 3) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "qpdf --check " << path << ": " << r.output;
}

struct Raster {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<int, 3> at(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline std::optional<Raster> read_ppm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    in.get();
    Raster r{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    if (!in) return std::nullopt;
    return r;
}

enum class Reader { Pdftoppm, Mutool };

inline const char* reader_name(Reader r) { return r == Reader::Pdftoppm ? "pdftoppm" : "mutool"; }

// Renders one page (zero-based) at 72 dpi, one pixel per point of the displayed page.
inline std::optional<Raster> render_page(const std::string& pdf, int page_index, Reader reader, const TempDir& dir) {
    std::string out = dir.file(std::string("render-") + reader_name(reader) + "-" + std::to_string(page_index));
    std::string page = std::to_string(page_index + 1);
    std::string cmd =
        reader == Reader::Pdftoppm
            ? "pdftoppm -r 72 -f " + page + " -l " + page + " -singlefile " + shell_quote(pdf) + " " + shell_quote(out)
            : "mutool draw -q -r 72 -o " + shell_quote(out + ".ppm") + " " + shell_quote(pdf) + " " + page;
    auto r = run_command(cmd);
    if (r.status != 0) return std::nullopt;
    return read_ppm(out + ".ppm");
}

struct PixelBox {
    int minx = 1 << 30, miny = 1 << 30, maxx = -1, maxy = -1;
    long count = 0;
    bool empty() const { return count == 0; }
    double cx() const { return (minx + maxx + 1) / 2.0; }
    double cy() const { return (miny + maxy + 1) / 2.0; }
    int width() const { return maxx - minx + 1; }
    int height() const { return maxy - miny + 1; }
};

// Bounding box of the pixels within `tolerance` of `color`.
inline PixelBox find_color(const Raster& r, std::array<int, 3> color, int tolerance = 40) {
    PixelBox box;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            auto p = r.at(x, y);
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
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    return static_cast<int>(pdf.getAllPages().size());
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tavrel::engine_test
