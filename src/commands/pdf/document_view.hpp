#pragma once
// Opening a PDF by path, its page sizes, and page and thumbnail images. Every call binds the
// rendering library, opens the document from disk, works and releases everything before it
// answers; nothing is cached.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/strict_json.hpp"
#include "util/result.hpp"

namespace tavrel {

// One page as the page view shows it.
//
// `width` × `height` is the displayed size in points, single precision as PDFium's
// FPDF_GetPageSizeByIndexF reports it: the visible box (`crop_box`) turned by `rotation`, so
// for 90 and 270 the box's height is the displayed width. A rendering at scale s is
// width·s × height·s pixels.
//
// `crop_box` is the visible area in PDF user space, [left, bottom, right, top], normalised:
// the /CropBox clipped to the /MediaBox, or the /MediaBox when there is no crop box (US
// Letter when that is missing too); all zeros when the two do not meet (then width and height
// are 0 and the page cannot be rendered). Its lower-left corner is often not 0 0.
//
// `rotation` is the page's /Rotate as shown, inherited from the page tree included, in
// degrees clockwise: 0, 90, 180 or 270.
//
// Mapping a displayed point (dx, dy) in points (origin top-left of the displayed page, y down)
// to user space (x, y), with [L, B, R, T] = crop_box:
//   rotation   0:  x = L + dx,  y = T - dy
//   rotation  90:  x = L + dy,  y = B + dx
//   rotation 180:  x = R - dx,  y = B + dy
//   rotation 270:  x = R - dy,  y = T - dx
// and back again by solving for dx, dy. A page with rotation 0 and crop box [0, 0, W, H]
// maps as (x, y) = (dx, H - dy).
struct PageSize {
    std::uint32_t index = 0;
    float width = 0;  // points, displayed
    float height = 0;
    int rotation = 0;
    std::array<float, 4> crop_box{};
};

struct PdfDocumentInfo {
    std::string path;
    std::uint32_t page_count = 0;
    std::vector<PageSize> pages;
    bool has_digital_signatures = false;
};

// Members in this order; single-precision numbers widened (595.276 reads 595.2760009765625).
json::Ordered to_json(const PageSize& p);
json::Ordered to_json(const PdfDocumentInfo& info);

// Thumbnails are rendered at 0.2 pixels per point.
inline constexpr double kThumbnailScale = 0.2;

// PDFium takes page indexes as 16-bit quantities on the way through; larger indexes are
// refused rather than wrapped, and at most this many pages are described.
inline constexpr std::uint64_t kMaxPages = 65536;

// Describes the document. Errors: the binding's message unchanged, "Failed to open PDF: "
// + reason. Pages are described from index 0 until the first page PDFium cannot find.
Result<PdfDocumentInfo> open_pdf_direct(const std::string& path);

// Base64 PNG (no data-URL prefix) of one page at `scale` pixels per point. Errors: the
// binding's message, "Failed to open PDF: ", "Failed to get page N: ", "Failed to render
// page: ", "Failed to encode PNG: ", each followed by the reason.
Result<std::string> get_page(const std::string& path, std::uint64_t page_index, double scale);
Result<std::string> get_thumbnail(const std::string& path, std::uint64_t page_index);

// Pixel extent of `points` at `scale`: the product in single precision, truncated toward
// zero into 32 bits (saturating; not-a-number gives 0).
std::int32_t pixel_extent(float points, double scale);

}  // namespace tavrel
