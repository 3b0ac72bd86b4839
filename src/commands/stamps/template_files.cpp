/*
 * Moves stamp templates between the library and user-chosen JSON files through native dialogs.
 * Export finds the template in the merged library before any dialog opens, then writes it to the
 * chosen path. Import reads a chosen file, checks it, and saves it into the library. The
 * AppContext overloads only supply the app's store places and dialogs.
 */
#include "commands/stamps/template_files.hpp"

#include <algorithm>

#include "commands/dialog_answer.hpp"
#include "commands/stamps/store_files.hpp"

namespace tavrel {
namespace {

// Both dialogs list only .json files under this filter.
platform::FileFilter json_filter() { return {"JSON Files", {"json"}}; }

}  // namespace

Result<void> export_stamp_template(const StorePlaces& places, platform::FileDialogs& dialogs, const std::string& id) {
    auto library = TRY(get_stamps(places));
    auto it = std::find_if(library.begin(), library.end(), [&](const StampTemplate& t) { return t.id == id; });
    if (it == library.end()) return make_error("Template '" + id + "' not found");

    platform::DialogRequest request;
    request.kind = platform::DialogKind::SaveFile;
    request.filters = {json_filter()};
    request.suggested_name = id + ".json";
    auto answer = dialogs.show(request);
    if (!answer) return {};
    auto path = TRY(dialog_answer_to_path(*answer));

    // Store errors are bare system text, so the prefix here gives the message its context.
    auto written = store::write_file_in_place(path, write_indented(*it));
    if (!written) return make_error("Failed to write template: " + written.error());
    return {};
}

Result<void> export_stamp_template(const AppContext& app, const std::string& id) {
    return export_stamp_template(store_places(app), app.dialogs, id);
}

Result<std::optional<StampTemplate>> import_stamp_template(const StorePlaces& places, platform::FileDialogs& dialogs) {
    platform::DialogRequest request;
    request.kind = platform::DialogKind::OpenFile;
    request.filters = {json_filter()};
    auto answer = dialogs.show(request);
    if (!answer) return std::optional<StampTemplate>();
    auto path = TRY(dialog_answer_to_path(*answer));

    auto text = store::read_text_file(path);
    if (!text) return make_error("Failed to read file: " + text.error());
    auto tmpl = parse_template(text.value());
    if (!tmpl) return make_error("Invalid stamp template JSON: " + tmpl.error());
    // Checked before saving, so a template without an id or name never reaches the library.
    if (tmpl->id.empty() || tmpl->name.empty()) return make_error("Template must have an id and name");
    TRY_VOID(save_stamp_template(places, tmpl.value()));
    return std::optional<StampTemplate>(std::move(tmpl).value());
}

Result<std::optional<StampTemplate>> import_stamp_template(const AppContext& app) {
    return import_stamp_template(store_places(app), app.dialogs);
}

}  // namespace tavrel
