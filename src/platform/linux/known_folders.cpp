/*
 * Finds the per-user data folder from XDG_DATA_HOME or HOME, and the executable's folder through
 * /proc/self/exe.
 */
#include "platform/known_folders.hpp"

#include <cstdlib>
#include <system_error>

namespace tavrel::platform {

std::filesystem::path user_data_root() {
    // Same rule as g_get_user_data_dir(): $XDG_DATA_HOME if absolute, else ~/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to "/", giving "/.local/share"; a relative XDG_DATA_HOME
    // was already ignored above.
    return std::filesystem::path(home && home[0] ? home : "/") / ".local" / "share";
}

std::filesystem::path program_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the result is an empty path.
    if (ec) return {};
    return exe.parent_path();
}

}  // namespace tavrel::platform
