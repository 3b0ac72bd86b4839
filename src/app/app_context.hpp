#pragma once
// What the shell hands to commands that need the data folder or a file dialog. Not a JSON
// argument; commands receive it from whichever shell runs them.

#include <filesystem>

#include "platform/file_dialogs.hpp"

namespace tavrel {

struct AppContext {
    std::filesystem::path data_dir;  // per-user data folder; created on first write
    platform::FileDialogs& dialogs;
};

// The default data folder: the user's data root joined with the application identifier.
std::filesystem::path default_data_dir();

}  // namespace tavrel
