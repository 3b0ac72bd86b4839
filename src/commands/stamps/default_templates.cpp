/*
 * Builds the ordered list of places where default_stamps.json may be and reads the first one that
 * is present. The list depends on the program folder and the working directory at the moment of
 * the call, so callers rebuild it rather than keep it.
 */
#include "commands/stamps/default_templates.hpp"

#include <system_error>

#include "commands/stamps/store_files.hpp"
#include "platform/known_folders.hpp"

namespace tavrel::store {

std::vector<std::filesystem::path> default_template_candidates(const std::filesystem::path& program_dir,
                                                               const std::filesystem::path& working_dir) {
    std::vector<std::filesystem::path> out;
    // An empty program_dir drops the two program-relative entries, so the list holds either two or
    // four paths.
    if (!program_dir.empty()) {
        out.push_back(program_dir / ".." / "Resources" / "templates" / "default_stamps.json");
        out.push_back(program_dir / "templates" / "default_stamps.json");
    }
    out.push_back(working_dir / "templates" / "default_stamps.json");
    out.push_back(working_dir / ".." / "templates" / "default_stamps.json");
    return out;
}

std::vector<std::filesystem::path> default_template_candidates() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    // Without a working directory the relative forms still mean what the system makes of them.
    return default_template_candidates(platform::program_dir(), ec ? std::filesystem::path() : cwd);
}

Result<std::vector<StampTemplate>> read_default_templates(const std::vector<std::filesystem::path>& candidates) {
    // The first present file decides the result: if it fails to read or parse, the error is
    // returned and later candidates are not tried.
    for (const auto& path : candidates) {
        if (!file_present(path)) continue;
        auto text = read_text_file(path);
        if (!text) return make_error("Failed to read templates: " + text.error());
        auto list = parse_template_list(text.value());
        if (!list) return make_error("Failed to parse templates: " + list.error());
        return std::move(list).value();
    }
    return make_error("Could not find stamp templates file");
}

}  // namespace tavrel::store
