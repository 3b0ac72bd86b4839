#pragma once
// The folders the open and save dialogs start in, remembered in last_directories.json in the
// data folder. Remembering is a convenience: no function here ever fails a command.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/strict_json.hpp"

namespace tavrel {

inline constexpr const char* kLastDirectoriesFile = "last_directories.json";

struct LastDirectories {
    std::optional<std::string> open;  // folder of the file last chosen to open
    std::optional<std::string> save;  // folder of the file last saved, or the last batch folder
};

// {"open": ..., "save": ...} in that order, null for an unset member.
json::Ordered to_json(const LastDirectories& dirs);
// A missing member, or one that is not a string, counts as unset; unknown members are
// ignored. Text that is not a JSON object reads as both unset.
LastDirectories parse_last_directories(std::string_view text);

// Both unset when the data folder is unknown or the file is missing, unreadable or invalid.
LastDirectories load_last_directories(const std::filesystem::path& data_dir);

// Writes the whole file through a temporary file and a rename, so that a crash mid-write
// leaves the old file or the new one, never half of one. Failures are ignored.
void store_last_directories(const std::filesystem::path& data_dir, const LastDirectories& dirs);

enum class RememberedFolder { Open, Save };

// Loads afresh, replaces one member, keeps the other as loaded, stores.
void remember_folder(const std::filesystem::path& data_dir, RememberedFolder which, const std::string& folder);

// The parent folder of a path as text; nullopt when the path has no parent.
std::optional<std::string> parent_folder(const std::string& path);

}  // namespace tavrel
