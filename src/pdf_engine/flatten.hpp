#pragma once
// Painting stamp annotations into their pages' content.

#include <qpdf/QPDF.hh>

#include "util/result.hpp"

namespace tavrel::engine {

// Every visible stamp annotation with a usable /Rect and normal appearance is painted into
// its page, on top of the page's own content (wrapped in q/Q), in /Annots order, and removed
// from /Annots. Each appearance is painted as its own Form XObject, under a name the page
// does not use yet, placed the way viewers place appearances (/BBox through /Matrix fitted to
// /Rect). Every other annotation stays. Error: "Failed to get page: " + description.
Result<void> flatten_annotations(QPDF& pdf);

}  // namespace tavrel::engine
