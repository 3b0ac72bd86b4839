#pragma once
// Template exchange files and picture import, both through native dialogs.

#include <optional>
#include <string>

#include "app/app_context.hpp"
#include "commands/stamps/library_store.hpp"
#include "model/stamp_records.hpp"
#include "util/result.hpp"

namespace tavrel {

// Writes the template with this id from the merged library to a file chosen in a save
// dialog. Cancelling succeeds and writes nothing; an unknown id fails without a dialog.
Result<void> export_stamp_template(const AppContext& app, const std::string& id);
Result<void> export_stamp_template(const StorePlaces& places, platform::FileDialogs& dialogs, const std::string& id);

// Reads one template from a file chosen in an open dialog and saves it into the library
// under its own id. nullopt when cancelled.
Result<std::optional<StampTemplate>> import_stamp_template(const AppContext& app);
Result<std::optional<StampTemplate>> import_stamp_template(const StorePlaces& places, platform::FileDialogs& dialogs);

// A picture chosen by the user as a "data:image/png;base64,..." URL; nullopt when cancelled.
Result<std::optional<std::string>> import_image_as_base64(const AppContext& app);

}  // namespace tavrel
