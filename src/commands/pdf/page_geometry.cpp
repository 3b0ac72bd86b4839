/*
 * Computes each page's rotation and visible box from the page dictionaries qpdf reads, without
 * touching content streams. read_page_geometry opens the file through a FileWindow, hands qpdf an
 * input source over it, and maps geometry_of over the pages in order. geometry_of takes the
 * inherited /MediaBox, /CropBox and /Rotate through page_attribute, normalises the boxes with
 * read_box, clips the crop box to the media box, and swaps width and height for odd quarter turns.
 */
#include "commands/pdf/page_geometry.hpp"

#include "commands/pdf/file_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include <qpdf/QPDF.hh>
#include <qpdf/InputSource.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace tavrel {
namespace {

// A normalised rectangle; it is empty when it has no positive width or height, which includes the
// all-zero default.
struct Box {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left >= right || bottom >= top; }
};

// The value of `key` on the page or its nearest ancestor having it. A broken tree may loop
// through /Parent, hence the depth bound.
QPDFObjectHandle page_attribute(QPDFObjectHandle dict, const std::string& key) {
    for (int depth = 0; depth < 1024 && dict.isDictionary(); ++depth) {
        if (dict.hasKey(key)) {
            auto value = dict.getKey(key);
            // A key present with a null value counts as absent, so the search continues upward.
            if (!value.isNull()) return value;
        }
        dict = dict.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

float number_or_zero(QPDFObjectHandle v) {
    // Anything that is not an integer or real reads as 0.
    return v.isInteger() || v.isReal() ? static_cast<float>(v.getNumericValue()) : 0.0f;
}

Box read_box(QPDFObjectHandle v) {
    if (!v.isArray() || v.getArrayNItems() != 4) return {};
    float a = number_or_zero(v.getArrayItem(0)), b = number_or_zero(v.getArrayItem(1));
    float c = number_or_zero(v.getArrayItem(2)), d = number_or_zero(v.getArrayItem(3));
    // Corners may come in either order: [612 792 0 0] becomes left 0, bottom 0, right 612, top
    // 792.
    return {std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d)};
}

int read_quarter_turns(QPDFObjectHandle v) {
    std::int64_t degrees = 0;
    if (v.isInteger()) {
        degrees = v.getIntValue();
    } else if (v.isReal()) {
        double d = v.getNumericValue();
        // A real is clamped to the 32-bit int range before truncation so the cast cannot overflow;
        // NaN and infinities count as 0.
        degrees = std::isfinite(d) ? static_cast<std::int64_t>(std::clamp(d, -2147483648.0, 2147483647.0)) : 0;
    }
    // Division truncates toward zero, then the remainder is brought into 0..3: -90 is -1 turn,
    // giving 3, and 450 is 5 turns, giving 1.
    std::int64_t turns = degrees / 90;  // 45 is no turn, 135 one
    return static_cast<int>((turns % 4 + 4) % 4);
}

PageGeometry geometry_of(QPDFObjectHandle page) {
    Box media = read_box(page_attribute(page, "/MediaBox"));
    // 612 by 792 points is US Letter, used when the media box is missing, malformed or empty.
    if (media.empty()) media = {0, 0, 612, 792};
    Box visible = read_box(page_attribute(page, "/CropBox"));
    if (visible.empty()) {
        visible = media;
    } else {
        visible.left = std::max(visible.left, media.left);
        visible.bottom = std::max(visible.bottom, media.bottom);
        visible.right = std::min(visible.right, media.right);
        visible.top = std::min(visible.top, media.top);
        // A crop box that does not reach the media box becomes all zeros, so both displayed sizes
        // are 0.
        if (visible.left > visible.right || visible.bottom > visible.top) visible = {};
    }
    PageGeometry g;
    g.quarter_turns = read_quarter_turns(page_attribute(page, "/Rotate"));
    g.visible_box[0] = visible.left;
    g.visible_box[1] = visible.bottom;
    g.visible_box[2] = visible.right;
    g.visible_box[3] = visible.top;
    const float w = visible.right - visible.left, h = visible.top - visible.bottom;
    // A 612 by 792 box with /Rotate 90 is displayed 792 wide and 612 high.
    g.displayed_width = g.quarter_turns % 2 ? h : w;
    g.displayed_height = g.quarter_turns % 2 ? w : h;
    return g;
}

}  // namespace

std::optional<std::vector<PageGeometry>> read_page_geometry(const std::string& path) {
    try {
        auto file = FileWindow::open(path);
        if (!file) return std::nullopt;
        QPDF pdf;
        // Warnings are suppressed; a file qpdf cannot process throws, and the catch below turns
        // that into nullopt.
        pdf.setSuppressWarnings(true);
        // pdf is declared after file and so destroyed before it, which keeps the FileWindow alive
        // while qpdf's input source reads from it.
        pdf.processInputSource(make_qpdf_input(*file.value()));
        std::vector<PageGeometry> out;
        for (const auto& page : pdf.getAllPages()) out.push_back(geometry_of(page));
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tavrel
