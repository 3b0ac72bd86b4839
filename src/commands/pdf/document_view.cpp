/*
 * Answers questions about a PDF on disk. open_pdf_direct binds PDFium, opens the file and reads
 * each page's displayed size, then fills in rotation and visible box from the qpdf page tree or
 * from PDFium, and checks for signatures. get_page renders one page at a scale, encodes it as PNG
 * and returns it as base64. Every call opens its own binding and document.
 */
#include "commands/pdf/document_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "commands/pdf/page_geometry.hpp"
#include "commands/pdf/pdfium_document.hpp"
#include "commands/pdf/pdfium_library.hpp"
#include "image/image_codec.hpp"
#include "pdf_engine/stamp_writer.hpp"
#include "util/base64.hpp"

namespace tavrel {
namespace {

// Prefixes PDFium's reason with "Failed to open PDF: " so every caller reports the same text.
Result<PdfiumDocument> open_document(const PdfiumBinding& binding, const std::string& path) {
    auto doc = PdfiumDocument::open(binding, path);
    if (!doc) return make_error("Failed to open PDF: " + doc.error());
    return doc;
}

// Rotation and visible box for each described page. The page tree read by qpdf is used where
// it agrees with PDFium (same page count, same displayed size); any page where it does not is
// asked of PDFium itself, which costs a content parse of that page.
void add_geometry(const PdfiumDocument& doc, const std::string& path, std::vector<PageSize>& pages) {
    auto tree = read_page_geometry(path);
    // A tree with a different page count cannot be matched page by page, so it is dropped and
    // every page goes to PDFium.
    if (tree && tree->size() != static_cast<std::size_t>(doc.page_count())) tree.reset();
    for (auto& p : pages) {
        if (tree && p.index < tree->size()) {
            const PageGeometry& g = (*tree)[p.index];
            // An exact float comparison: the tree's displayed size must equal PDFium's report bit
            // for bit, or the page falls through to PDFium.
            if (g.displayed_width == p.width && g.displayed_height == p.height) {
                p.rotation = g.quarter_turns * 90;
                std::copy(std::begin(g.visible_box), std::end(g.visible_box), p.crop_box.begin());
                continue;
            }
        }
        auto page = doc.load_page(static_cast<int>(p.index));
        if (page) {
            p.rotation = page->quarter_turns() * 90;
            page->visible_box(p.crop_box.data());
        } else {
            p.rotation = 0;
            p.crop_box = {0, 0, p.width, p.height};
        }
    }
}

}  // namespace

json::Ordered to_json(const PageSize& p) {
    json::Ordered o = json::Ordered::object();
    o["index"] = p.index;
    o["width"] = static_cast<double>(p.width);
    o["height"] = static_cast<double>(p.height);
    o["rotation"] = p.rotation;
    json::Ordered box = json::Ordered::array();
    for (float v : p.crop_box) box.push_back(static_cast<double>(v));
    o["crop_box"] = std::move(box);
    return o;
}

json::Ordered to_json(const PdfDocumentInfo& info) {
    json::Ordered o = json::Ordered::object();
    o["path"] = info.path;
    o["page_count"] = info.page_count;
    json::Ordered pages = json::Ordered::array();
    for (const auto& p : info.pages) pages.push_back(to_json(p));
    o["pages"] = std::move(pages);
    o["has_digital_signatures"] = info.has_digital_signatures;
    return o;
}

// At kThumbnailScale a 612-point width gives 612 × 0.2 = 122.4, truncated to 122 pixels. The
// bounds are tested as floats before the cast because converting an out-of-range float to int32 is
// undefined.
std::int32_t pixel_extent(float points, double scale) {
    const float pixels = points * static_cast<float>(scale);
    if (std::isnan(pixels)) return 0;
    if (pixels >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (pixels <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(pixels);
}

Result<PdfDocumentInfo> open_pdf_direct(const std::string& path) {
    auto binding = TRY(PdfiumBinding::bind());
    auto doc = TRY(open_document(binding, path));

    PdfDocumentInfo info;
    info.path = path;
    // A document reporting more than kMaxPages pages is described only up to that count.
    const auto count = std::min<std::uint64_t>(static_cast<std::uint64_t>(doc.page_count()), kMaxPages);
    for (std::uint64_t i = 0; i < count; ++i) {
        auto size = doc.page_size(static_cast<int>(i));
        if (!size) break;  // the pages after one PDFium cannot find are not described
        PageSize p;
        p.index = static_cast<std::uint32_t>(i);
        p.width = size->width;
        p.height = size->height;
        info.pages.push_back(p);
    }
    // page_count counts the described pages, so it can be smaller than PDFium's count when a page
    // size is missing or the cap applies.
    info.page_count = static_cast<std::uint32_t>(info.pages.size());
    add_geometry(doc, path, info.pages);
    info.has_digital_signatures = detect_digital_signatures(path);
    return info;
}

Result<std::string> get_page(const std::string& path, std::uint64_t page_index, double scale) {
    auto binding = TRY(PdfiumBinding::bind());
    auto doc = TRY(open_document(binding, path));

    const std::string page_error = "Failed to get page " + std::to_string(page_index) + ": ";
    // Checked before the int cast, so an index of 65536 or more is refused with PDFium's page
    // error text rather than wrapped.
    if (page_index >= kMaxPages) return make_error(page_error + PdfiumBinding::error_text(pdfium::kErrPage));
    auto page = doc.load_page(static_cast<int>(page_index));
    if (!page) return make_error(page_error + page.error());

    const std::int32_t width = pixel_extent(page->width(), scale);
    const std::int32_t height = pixel_extent(page->height(), scale);
    auto image = page->render(width, height);
    if (!image) return make_error("Failed to render page: " + image.error());

    auto png = encode_png(image.value(), PngSpeed::Fast);
    if (!png) return make_error("Failed to encode PNG: " + png.error());
    return base64_encode(png.value());
}

Result<std::string> get_thumbnail(const std::string& path, std::uint64_t page_index) {
    return get_page(path, page_index, kThumbnailScale);
}

}  // namespace tavrel
