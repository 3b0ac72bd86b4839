/*
 * Keeps the stamp library as JSON files in the user's data folder and merges them with the
 * installed defaults on every read. get_stamps reads the defaults, user templates, hidden ids and
 * order, then builds the list. Each editing command reads only the file it changes, modifies it in
 * memory and writes it back whole through an atomic write. An absent store file reads as empty, so
 * a fresh data folder yields the defaults in their file order. The user-templates path creates the
 * data folder first, while the hidden and order paths only require the folder to be known.
 */
#include "commands/stamps/library_store.hpp"

#include <algorithm>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "commands/stamps/default_templates.hpp"
#include "commands/stamps/store_files.hpp"
#include "commands/stamps/store_json.hpp"

namespace tavrel {
namespace {

constexpr const char* kUserStamps = "user_stamps.json";
constexpr const char* kHiddenStamps = "hidden_stamps.json";
constexpr const char* kStampOrder = "stamp_order.json";

// Reads a store file: the empty value when absent, else the parsed content; `what` names
// the file in the messages ("user templates", "hidden stamps"...).
template <class T, class Parse>
Result<T> read_store_file(const std::filesystem::path& path, const char* what, Parse parse) {
    // A missing file is not an error: it yields a default-constructed T, such as an empty list.
    if (!store::file_present(path)) return T{};
    auto text = store::read_text_file(path);
    if (!text) return make_error(std::string("Failed to read ") + what + ": " + text.error());
    auto value = parse(text.value());
    if (!value) return make_error(std::string("Failed to parse ") + what + ": " + value.error());
    return std::move(value).value();
}

Result<void> write_store_file(const std::filesystem::path& path, const char* what, const std::string& text) {
    auto written = store::write_file_atomically(path, text);
    if (!written) return make_error(std::string("Failed to write ") + what + ": " + written.error());
    return {};
}

// The folder for the two files whose paths are used without creating it.
Result<std::filesystem::path> data_dir_of(const StorePlaces& places) {
    if (places.data_dir.empty()) return make_error("Failed to get app data dir: the user's data folder is unknown");
    return places.data_dir;
}

// Going through ensure_data_dir means the folder exists before the user file is read or written,
// even on a first run.
Result<std::filesystem::path> user_stamps_path(const StorePlaces& places) {
    auto dir = TRY(store::ensure_data_dir(places));
    return dir / kUserStamps;
}

Result<std::vector<StampTemplate>> read_user_templates(const StorePlaces& places) {
    auto path = TRY(user_stamps_path(places));
    return read_store_file<std::vector<StampTemplate>>(path, "user templates", parse_template_list);
}

Result<void> write_user_templates(const StorePlaces& places, const std::vector<StampTemplate>& list) {
    auto path = TRY(user_stamps_path(places));
    return write_store_file(path, "user templates", write_indented(list));
}

Result<std::vector<std::string>> read_hidden(const StorePlaces& places) {
    auto dir = TRY(data_dir_of(places));
    return read_store_file<std::vector<std::string>>(dir / kHiddenStamps, "hidden stamps", store::parse_string_list);
}

Result<std::vector<std::string>> read_order(const StorePlaces& places) {
    auto dir = TRY(data_dir_of(places));
    return read_store_file<std::vector<std::string>>(dir / kStampOrder, "stamp order", store::parse_string_list);
}

Result<void> remove_if_present(const std::filesystem::path& path, const char* what) {
    if (!store::file_present(path)) return {};
    auto removed = store::remove_file(path);
    if (!removed) return make_error(std::string("Failed to remove ") + what + ": " + removed.error());
    return {};
}

}  // namespace

// The default candidates are recomputed on each call, so they follow the current program folder
// and working directory.
StorePlaces store_places(const AppContext& app) { return {app.data_dir, store::default_template_candidates()}; }

// create_directories reports no error when the folder already exists, so repeated calls succeed.
Result<std::filesystem::path> store::ensure_data_dir(const StorePlaces& places) {
    auto dir = TRY(data_dir_of(places));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return make_error("Failed to create app data dir: " + os_error_text(ec.value()));
    return dir;
}

Result<std::vector<StampTemplate>> get_stamps(const StorePlaces& places) {
    auto defaults = TRY(store::read_default_templates(places.default_candidates));
    auto user = TRY(read_user_templates(places));
    auto hidden_list = TRY(read_hidden(places));

    const std::unordered_set<std::string> hidden(hidden_list.begin(), hidden_list.end());
    std::unordered_map<std::string, const StampTemplate*> user_by_id;
    for (const auto& u : user) user_by_id[u.id] = &u;  // the last of equal ids wins
    std::unordered_set<std::string> default_ids;
    for (const auto& d : defaults) default_ids.insert(d.id);

    std::vector<StampTemplate> merged;
    // Defaults keep their file order. A user template with a default's id takes that default's
    // place, and hidden ids are skipped entirely.
    for (const auto& d : defaults) {
        if (hidden.count(d.id)) continue;
        auto it = user_by_id.find(d.id);
        merged.push_back(it != user_by_id.end() ? *it->second : d);
    }
    // User-only templates follow in their file order. Those sharing a default's id were already
    // placed above, so they are skipped here.
    for (const auto& u : user) {
        if (hidden.count(u.id) || default_ids.count(u.id)) continue;
        merged.push_back(u);
    }

    auto order = TRY(read_order(places));
    // Without an order file, or with an empty one, the merge order stands.
    if (order.empty()) return merged;
    std::unordered_map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < order.size(); ++i) position[order[i]] = i;  // the last occurrence wins
    auto rank = [&](const StampTemplate& t) {
        auto it = position.find(t.id);
        return it == position.end() ? std::numeric_limits<std::size_t>::max() : it->second;
    };
    // Example: order ["b","a"] with merged [a,b,c] gives ranks 1, 0 and max, so the result is b,
    // a, c. Unlisted ids go last and keep their relative order because the sort is stable.
    std::stable_sort(merged.begin(), merged.end(),
                     [&](const StampTemplate& a, const StampTemplate& b) { return rank(a) < rank(b); });
    return merged;
}

Result<void> save_stamp_template(const StorePlaces& places, const StampTemplate& tmpl) {
    auto user = TRY(read_user_templates(places));
    // Replacing a template with the same id in place keeps its position in the user file; a new id
    // is appended.
    auto it = std::find_if(user.begin(), user.end(), [&](const StampTemplate& u) { return u.id == tmpl.id; });
    if (it != user.end()) {
        *it = tmpl;
    } else {
        user.push_back(tmpl);
    }
    return write_user_templates(places, user);
}

Result<void> delete_stamp_template(const StorePlaces& places, const std::string& id) {
    auto defaults = TRY(store::read_default_templates(places.default_candidates));
    const bool is_default =
        std::any_of(defaults.begin(), defaults.end(), [&](const StampTemplate& d) { return d.id == id; });
    // A default cannot be removed from the installed file, so deleting one records its id as
    // hidden, at most once.
    if (is_default) {
        auto hidden = TRY(read_hidden(places));
        if (std::find(hidden.begin(), hidden.end(), id) == hidden.end()) {
            hidden.push_back(id);
            auto dir = TRY(data_dir_of(places));
            TRY_VOID(write_store_file(dir / kHiddenStamps, "hidden stamps", store::write_string_list(hidden)));
        }
    }
    auto user = TRY(read_user_templates(places));
    // Any user copy with this id is dropped too, so a user override of a default disappears along
    // with the default.
    std::erase_if(user, [&](const StampTemplate& u) { return u.id == id; });
    // Written even when nothing was removed, so that the file exists afterwards.
    return write_user_templates(places, user);
}

Result<void> set_stamp_order(const StorePlaces& places, const std::vector<std::string>& order) {
    auto dir = TRY(data_dir_of(places));
    return write_store_file(dir / kStampOrder, "stamp order", store::write_string_list(order));
}

// Removes the user templates, hidden ids and order file in turn; files that are already absent are
// skipped. The first failure stops the rest.
Result<void> reset_stamps_to_default(const StorePlaces& places) {
    auto user_path = TRY(user_stamps_path(places));
    TRY_VOID(remove_if_present(user_path, "user stamps"));
    auto dir = TRY(data_dir_of(places));
    TRY_VOID(remove_if_present(dir / kHiddenStamps, "hidden stamps"));
    return remove_if_present(dir / kStampOrder, "stamp order");
}

}  // namespace tavrel
