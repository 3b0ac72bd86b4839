#pragma once
// Finding pages without walking the whole page tree.

#include <cstdint>
#include <optional>
#include <qpdf/QPDF.hh>

namespace tavrel::engine {

// The page dictionary of zero-based page `index`, found by descending the page tree along
// /Count, so only the nodes on the way are read. Falls back to qpdf's full page list when the
// tree's counts do not add up. Nothing when the document has no such page.
std::optional<QPDFObjectHandle> find_page(QPDF& pdf, std::uint64_t index);

// A catalogue whose /Pages is itself a page (found in the wild) gets a page tree holding just
// that page, which is what viewers show. Call before anything asks qpdf for the page list:
// qpdf's own repair follows the page's /Parent, which may lead anywhere (a stream in a
// damaged file), and would write a catalogue no viewer can read.
void adopt_single_page_root(QPDF& pdf);

// An attribute a page may inherit from the page tree (/Rotate, /Resources, /MediaBox,
// /CropBox): the page's own value or the nearest ancestor's. Null when none has it.
QPDFObjectHandle inherited_attribute(QPDFObjectHandle page, const std::string& key);

// The page's display rotation, 0, 90, 180 or 270.
int page_rotation(QPDFObjectHandle page);

}  // namespace tavrel::engine
