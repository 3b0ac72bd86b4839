#pragma once
// Opening a PDF by path, its page sizes, and page and thumbnail images.

#include <cstdint>
#include <string>
#include <vector>

#include "model/strict_json.hpp"
#include "util/result.hpp"

namespace tavrel {

struct PageSize {
    std::uint32_t index = 0;
    float width = 0;   // points, as the rendering library reports them (single precision)
    float height = 0;
};

struct PdfDocumentInfo {
    std::string path;
    std::uint32_t page_count = 0;
    std::vector<PageSize> pages;
    bool has_digital_signatures = false;
};

json::Ordered to_json(const PageSize& p);
json::Ordered to_json(const PdfDocumentInfo& info);

Result<PdfDocumentInfo> open_pdf_direct(const std::string& path);
// Base64 PNG of one page at `scale` (1.0 = 72 dpi).
Result<std::string> get_page(const std::string& path, std::uint64_t page_index, double scale);
Result<std::string> get_thumbnail(const std::string& path, std::uint64_t page_index);

}  // namespace tavrel
