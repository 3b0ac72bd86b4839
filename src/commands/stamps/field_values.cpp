// Remembered field values: the last value typed for each field key, kept across sessions
// and untouched by a reset of the library.

#include "commands/stamps/library_store.hpp"
#include "commands/stamps/store_files.hpp"
#include "commands/stamps/store_json.hpp"

namespace tavrel {
namespace {
constexpr const char* kFieldValues = "field_values.json";
}

Result<FieldValues> get_field_values(const StorePlaces& places) {
    if (places.data_dir.empty()) return make_error("Failed to get app data dir: the user's data folder is unknown");
    const auto path = places.data_dir / kFieldValues;
    if (!store::file_present(path)) return FieldValues{};
    auto text = store::read_text_file(path);
    if (!text) return make_error("Failed to read field values: " + text.error());
    auto values = store::parse_string_map(text.value());
    if (!values) return make_error("Failed to parse field values: " + values.error());
    return std::move(values).value();
}

Result<void> save_field_values(const StorePlaces& places, const FieldValues& values) {
    auto dir = TRY(store::ensure_data_dir(places));
    auto written = store::write_file_atomically(dir / kFieldValues, store::write_string_map(values));
    if (!written) return make_error("Failed to write field values: " + written.error());
    return {};
}

}  // namespace tavrel
