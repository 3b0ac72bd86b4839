#include "commands/pdf/document_view.hpp"

namespace tavrel {

json::Ordered to_json(const PageSize& p) {
    json::Ordered o = json::Ordered::object();
    o["index"] = p.index;
    o["width"] = static_cast<double>(p.width);
    o["height"] = static_cast<double>(p.height);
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

Result<PdfDocumentInfo> open_pdf_direct(const std::string&) { return make_error("Not available yet in this build"); }
Result<std::string> get_page(const std::string&, std::uint64_t, double) { return make_error("Not available yet in this build"); }
Result<std::string> get_thumbnail(const std::string&, std::uint64_t) { return make_error("Not available yet in this build"); }

}  // namespace tavrel
