#pragma once
// Stamp annotations for placed stamps, appended to their pages.

#include <vector>

#include <qpdf/QPDF.hh>

#include "model/stamp_records.hpp"
#include "util/result.hpp"

namespace tavrel::engine {

// For every stamp whose page exists: builds its appearance (the element drawing, or the
// fallback layout when it has no elements), creates a /Stamp annotation showing it and appends
// it after the page's existing annotations. Stamps of missing pages are skipped. Error:
// "Failed to get page: " + description.
Result<void> add_stamp_annotations(QPDF& pdf, const std::vector<SaveStamp>& stamps);

// The annotation's /Contents: the bytes when plain ASCII, else UTF-16BE with a byte-order mark.
std::string pdf_text_string(const std::string& utf8);

}  // namespace tavrel::engine
