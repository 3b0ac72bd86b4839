/*
 * Reads and writes the remembered open and save folders as a small JSON object in the data folder.
 * Loading returns both members unset for a missing, unreadable or malformed file. Storing writes a
 * randomly named temporary file in the same folder and renames it over the target. remember_folder
 * joins the two: it loads, changes one member and stores again.
 */
#include "commands/pdf/last_directories.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace tavrel {
namespace {

// Only a string value counts; a member of any other type is treated as missing.
std::optional<std::string> string_member(const json::Value& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string temporary_name() {
    std::random_device rd;
    std::ostringstream s;
    // A hidden name built from two random_device values in hex, so writers in the same folder are
    // unlikely to pick the same temporary file.
    s << '.' << kLastDirectoriesFile << '.' << std::hex << rd() << rd() << ".tmp";
    return s.str();
}

}  // namespace

json::Ordered to_json(const LastDirectories& dirs) {
    json::Ordered o = json::Ordered::object();
    o["open"] = dirs.open ? json::Ordered(*dirs.open) : json::Ordered(nullptr);
    o["save"] = dirs.save ? json::Ordered(*dirs.save) : json::Ordered(nullptr);
    return o;
}

LastDirectories parse_last_directories(std::string_view text) {
    auto parsed = json::parse_value(text);
    // A parse failure or a top level that is not an object leaves both members unset.
    if (!parsed || !parsed.value().is_object()) return {};
    return {string_member(parsed.value(), "open"), string_member(parsed.value(), "save")};
}

LastDirectories load_last_directories(const std::filesystem::path& data_dir) {
    if (data_dir.empty()) return {};
    std::ifstream in(data_dir / kLastDirectoriesFile, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    // A stream error while reading discards what was read.
    if (in.bad()) return {};
    return parse_last_directories(text.str());
}

void store_last_directories(const std::filesystem::path& data_dir, const LastDirectories& dirs) {
    if (data_dir.empty()) return;
    std::error_code ec;
    // Errors here are ignored; if the folder still does not exist, the open below fails and
    // nothing is written.
    std::filesystem::create_directories(data_dir, ec);

    const auto target = data_dir / kLastDirectoriesFile;
    const auto temp = data_dir / temporary_name();
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << json::dump_indented(to_json(dirs));
        out.close();
        // close flushes the stream, so a failed write shows here, and the partial temporary file
        // is removed.
        if (!out) {
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    std::filesystem::rename(temp, target, ec);
    // If the rename fails, the temporary file is removed and the old file stays as it was.
    if (ec) std::filesystem::remove(temp, ec);
}

void remember_folder(const std::filesystem::path& data_dir, RememberedFolder which, const std::string& folder) {
    LastDirectories dirs = load_last_directories(data_dir);
    (which == RememberedFolder::Open ? dirs.open : dirs.save) = folder;
    store_last_directories(data_dir, dirs);
}

std::optional<std::string> parent_folder(const std::string& path) {
    const std::filesystem::path p(path);
    // "/" has no relative path and "report.pdf" has an empty parent, so both give nullopt;
    // "/docs/report.pdf" gives "/docs" and "/docs" gives "/".
    if (!p.has_relative_path()) return std::nullopt;  // a root alone has no parent
    auto parent = p.parent_path();
    if (parent.empty()) return std::nullopt;
    return parent.string();
}

}  // namespace tavrel
