/*
 * Declares the dialog-driven document commands. Each treats a cancelled dialog as success: open
 * answers an empty optional and batch an empty list.
 */
#pragma once
// The document commands that show native dialogs: open, save, flatten, batch.

#include <optional>
#include <string>
#include <vector>

#include "app/app_context.hpp"
#include "commands/pdf/document_view.hpp"
#include "model/stamp_records.hpp"
#include "util/result.hpp"

namespace tavrel {

Result<std::optional<PdfDocumentInfo>> open_pdf(const AppContext& app);
// Both write to the path chosen in a save dialog.
Result<void> save_pdf(const AppContext& app, const std::string& source_path, const std::vector<SaveStamp>& stamps);
Result<void> flatten_pdf(const AppContext& app, const std::string& source_path, const std::vector<SaveStamp>& stamps);
// On success, the full paths written, in source order.
Result<std::vector<std::string>> batch_stamp(const AppContext& app, const std::vector<std::string>& source_paths,
                                             const std::vector<SaveStamp>& stamps, bool do_flatten);

}  // namespace tavrel
