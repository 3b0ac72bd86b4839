#pragma once
// The Form XObject that draws one placed stamp, added with everything it refers to to a
// document open in qpdf. Both builders always succeed: input they cannot use is left out.

#include <map>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "model/stamp_records.hpp"
#include "pdf_engine/image_xobjects.hpp"

namespace tavrel::engine {

// Draws `elements` (the stamp's non-empty element list) in list order. Returns the new
// indirect Form XObject.
QPDFObjectHandle build_element_appearance(QPDF& pdf, const SaveStamp& stamp, const std::vector<StampElement>& elements,
                                          ImageXObjectCache& images);

// The fixed layout for a stamp without elements: white box framed in the stamp colour, the
// template name and one line per filled-in field.
QPDFObjectHandle build_fallback_appearance(QPDF& pdf, const SaveStamp& stamp);

// `content` with every "{{key}}" of `fields` replaced by its value, then "{{name}}" by
// `template_name`.
std::string substitute_placeholders(const std::string& content, const std::map<std::string, std::string>& fields,
                                    const std::string& template_name);

}  // namespace tavrel::engine
