#pragma once
// Operating-system folders the core needs. Linux implementation in linux/known_folders.cpp;
// a Windows port supplies SHGetKnownFolderPath(FOLDERID_RoamingAppData) and
// GetModuleFileNameW behind the same functions.

#include <filesystem>

namespace tavrel::platform {

// The user's roaming application-data root (XDG data home on Linux).
std::filesystem::path user_data_root();

// The folder holding the running executable; empty if it cannot be found.
std::filesystem::path program_dir();

}  // namespace tavrel::platform
