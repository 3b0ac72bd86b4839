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

// Viewers take the catalogue's /Pages as the page tree root even when it has a /Parent (a
// root that is a page is the document's one page); qpdf instead follows the /Parent, which in
// a damaged file may lead to a stream or a number, and then writes a catalogue no viewer can
// read. This gives such a root what it inherits and drops its /Parent, putting a page under
// a page tree of its own. Call before anything asks qpdf for the page list.
void settle_page_tree_root(QPDF& pdf);

// An attribute a page may inherit from the page tree (/Rotate, /Resources, /MediaBox,
// /CropBox): the page's own value or the nearest ancestor's. Null when none has it.
QPDFObjectHandle inherited_attribute(QPDFObjectHandle page, const std::string& key);

// The page's display rotation, 0, 90, 180 or 270.
int page_rotation(QPDFObjectHandle page);

}  // namespace tavrel::engine
