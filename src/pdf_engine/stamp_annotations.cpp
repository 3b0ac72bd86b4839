/*
 * Turns each placed stamp into a /Stamp annotation on its page. add_stamp_annotations groups the
 * stamps by page index in an ordered map, so pages are visited in ascending order and the stamps
 * on one page keep their input order. For each page it copies the existing /Annots items into a
 * new array, appends one indirect annotation per stamp and puts the new array back under /Annots.
 * One ImageXObjectCache serves every page in the call. make_annotation takes the /Rect and, on
 * rotated pages, the appearance /Matrix from stamp_geometry.
 */
#include "pdf_engine/stamp_annotations.hpp"

#include <map>

#include <qpdf/QUtil.hh>

#include "pdf_engine/appearance_builders.hpp"
#include "pdf_engine/image_xobjects.hpp"
#include "pdf_engine/number_format.hpp"
#include "pdf_engine/page_tree.hpp"
#include "pdf_engine/stamp_geometry.hpp"

namespace tavrel::engine {

namespace {

// The appearance stream's own dictionary is changed in place, so the /Matrix sits on the very
// object that /AP /N refers to.
QPDFObjectHandle make_annotation(QPDF& pdf, const SaveStamp& stamp, QPDFObjectHandle appearance, int rotation) {
    Box rect = annotation_rect(stamp, rotation);
    if (rotation != 0) {
        auto matrix = QPDFObjectHandle::newArray();
        for (int v : appearance_matrix(rotation)) matrix.appendItem(QPDFObjectHandle::newInteger(v));
        appearance.getDict().replaceKey("/Matrix", matrix);
    }
    auto rect_array = QPDFObjectHandle::newArray();
    for (double v : {rect.llx, rect.lly, rect.urx, rect.ury}) rect_array.appendItem(single_real(v));
    auto ap = QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", appearance);

    auto annot = QPDFObjectHandle::newDictionary();
    annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Stamp"));
    annot.replaceKey("/Rect", rect_array);
    annot.replaceKey("/Contents", QPDFObjectHandle::newString(pdf_text_string(stamp.template_name)));
    annot.replaceKey("/AP", ap);
    // /F 4 is the Print flag, so the stamp also appears when the page is printed.
    annot.replaceKey("/F", QPDFObjectHandle::newInteger(4));
    return pdf.makeIndirectObject(annot);
}

}  // namespace

std::string pdf_text_string(const std::string& utf8) {
    // The scan stops at the first byte of 0x80 or more and converts the whole string from that
    // point. Pure ASCII is returned unchanged.
    for (unsigned char c : utf8)
        if (c >= 0x80) return QUtil::utf8_to_utf16(utf8);
    return utf8;
}

Result<void> add_stamp_annotations(QPDF& pdf, const std::vector<SaveStamp>& stamps) {
    // The pointers refer into `stamps`, which is only read while the map exists.
    std::map<std::uint64_t, std::vector<const SaveStamp*>> by_page;
    for (const auto& s : stamps) by_page[s.page_index].push_back(&s);
    ImageXObjectCache images(pdf);

    for (const auto& [index, page_stamps] : by_page) {
        std::optional<QPDFObjectHandle> page;
        try {
            page = find_page(pdf, index);
        } catch (const std::exception& e) {
            return make_error(std::string("Failed to get page: ") + e.what());
        }
        // When an index has no page, all of that page's stamps are skipped without an error.
        if (!page) continue;

        // A fresh direct array is built, so an /Annots that was an indirect array is replaced by a
        // direct one holding the same items.
        auto annots = QPDFObjectHandle::newArray();
        int rotation = 0;
        try {
            if (page->isDictionary()) {
                auto existing = page->getKey("/Annots");
                if (existing.isArray())
                    for (auto& item : existing.aitems()) annots.appendItem(item);
                rotation = page_rotation(*page);
            }
        } catch (const std::exception&) {
            // An unreadable page or annotation list starts an empty list.
            annots = QPDFObjectHandle::newArray();
        }

        for (const SaveStamp* stamp : page_stamps) {
            // A stamp whose elements are absent or empty gets the fallback layout.
            auto appearance = stamp->elements && !stamp->elements->empty()
                                  ? build_element_appearance(pdf, *stamp, *stamp->elements, images)
                                  : build_fallback_appearance(pdf, *stamp);
            annots.appendItem(make_annotation(pdf, *stamp, appearance, rotation));
        }

        try {
            // A page that is not a dictionary has nothing written to it, although its annotations
            // were built.
            if (page->isDictionary()) page->replaceKey("/Annots", annots);
        } catch (const std::exception& e) {
            return make_error(std::string("Failed to get page: ") + e.what());
        }
    }
    return {};
}

}  // namespace tavrel::engine
