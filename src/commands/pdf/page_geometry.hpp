#pragma once
// Per-page rotation and visible area read from the page tree, without parsing any page
// content.
//
// PDFium only reports rotation and the visible box for a loaded page, and loading a page parses
// its whole content stream (about 1.8 s for the pages of a 1,000-page document). The page tree
// itself answers the same question in a few milliseconds per hundred pages, so it is read with
// qpdf, applying PDFium's own rules, and the result is checked page by page against the size
// PDFium reports (see describe_pages in document_view.cpp).

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

struct PageGeometry {
    int quarter_turns = 0;          // clockwise, 0..3
    float visible_box[4] = {};      // user space: left, bottom, right, top
    float displayed_width = 0;      // visible box width, or its height when turned a quarter
    float displayed_height = 0;
};

// PDFium's rules: /Rotate, /MediaBox and /CropBox are taken from the page or its nearest
// ancestor that has them; /Rotate is truncated to quarter turns; a box is an array of exactly
// four numbers, normalised; an empty media box means US Letter; an empty crop box means the
// media box, otherwise the crop box is clipped to the media box (all zeros if they do not meet).
// nullopt when qpdf cannot read the file; never throws.
std::optional<std::vector<PageGeometry>> read_page_geometry(const std::string& path);

}  // namespace tavrel
