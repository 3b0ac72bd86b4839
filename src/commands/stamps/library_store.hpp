#pragma once
// The stamp library in the per-user data folder: default templates merged with the user's
// own, hidden ids, display order, and remembered field values. Nothing is kept in memory:
// each call reads the files it needs and writes each file it changes whole.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/app_context.hpp"
#include "model/stamp_records.hpp"
#include "util/result.hpp"

namespace tavrel {

using FieldValues = std::map<std::string, std::string>;

// Where the store's files are. Tests point both at temporary folders.
struct StorePlaces {
    std::filesystem::path data_dir;  // empty when it could not be determined
    std::vector<std::filesystem::path> default_candidates;
};

// The data folder of the context and the default file search of the running program.
StorePlaces store_places(const AppContext& app);

// The commands.
Result<std::vector<StampTemplate>> get_stamps(const StorePlaces& places);
Result<void> save_stamp_template(const StorePlaces& places, const StampTemplate& tmpl);
Result<void> delete_stamp_template(const StorePlaces& places, const std::string& id);
Result<void> set_stamp_order(const StorePlaces& places, const std::vector<std::string>& order);
Result<void> reset_stamps_to_default(const StorePlaces& places);
Result<FieldValues> get_field_values(const StorePlaces& places);
Result<void> save_field_values(const StorePlaces& places, const FieldValues& values);

inline Result<std::vector<StampTemplate>> get_stamps(const AppContext& app) { return get_stamps(store_places(app)); }
inline Result<void> save_stamp_template(const AppContext& app, const StampTemplate& tmpl) {
    return save_stamp_template(store_places(app), tmpl);
}
inline Result<void> delete_stamp_template(const AppContext& app, const std::string& id) {
    return delete_stamp_template(store_places(app), id);
}
inline Result<void> set_stamp_order(const AppContext& app, const std::vector<std::string>& order) {
    return set_stamp_order(store_places(app), order);
}
inline Result<void> reset_stamps_to_default(const AppContext& app) { return reset_stamps_to_default(store_places(app)); }
inline Result<FieldValues> get_field_values(const AppContext& app) { return get_field_values(store_places(app)); }
inline Result<void> save_field_values(const AppContext& app, const FieldValues& values) {
    return save_field_values(store_places(app), values);
}

namespace store {

// The data folder, created with its parents. Errors: "Failed to get app data dir: ...",
// "Failed to create app data dir: ...".
Result<std::filesystem::path> ensure_data_dir(const StorePlaces& places);

}  // namespace store
}  // namespace tavrel
