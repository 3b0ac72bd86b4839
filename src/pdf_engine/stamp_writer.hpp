#pragma once
// Whole-document writers used by the document commands. Each call loads the source, works on
// its own copy and writes a complete rewrite (classic cross-reference table) to the output.
// The output may be the source file itself.

#include <string>
#include <vector>

#include "model/stamp_records.hpp"
#include "util/result.hpp"

namespace tavrel {

// Every stamp becomes a stamp annotation with its own appearance.
Result<void> save_stamped_pdf(const std::string& source_path, const std::string& output_path,
                              const std::vector<SaveStamp>& stamps);

// As save_stamped_pdf, then every stamp annotation is painted into its page's content.
Result<void> flatten_stamped_pdf(const std::string& source_path, const std::string& output_path,
                                 const std::vector<SaveStamp>& stamps);

// True when the file carries a digital signature. Never fails: any error counts as false.
bool detect_digital_signatures(const std::string& path);

}  // namespace tavrel
