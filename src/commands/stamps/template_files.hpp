#pragma once
// Template exchange files and picture import, both through native dialogs.

#include <optional>
#include <string>

#include "app/app_context.hpp"
#include "model/stamp_records.hpp"
#include "util/result.hpp"

namespace tavrel {

Result<void> export_stamp_template(const AppContext& app, const std::string& id);
Result<std::optional<StampTemplate>> import_stamp_template(const AppContext& app);
// A picture chosen by the user as a "data:image/png;base64,..." URL; nullopt when cancelled.
Result<std::optional<std::string>> import_image_as_base64(const AppContext& app);

}  // namespace tavrel
