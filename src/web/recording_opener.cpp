/*
 * Records each address it is asked to open, under the mutex, and only when launch_ was set at
 * construction also runs xdg-open on it through posix_spawnp and waits for it to exit; opened()
 * returns a copy of the record and clear() empties it.
 */
#include "web/recording_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tavrel::web {

Result<void> RecordingOpener::open_url(const std::string& url) {
    {
        std::lock_guard lock(mutex_);
        opened_.push_back(url);
    }
    // The address is recorded before this check, so tests see it whether launching is off, fails
    // or succeeds.
    if (!launch_) return {};
    // Arguments go straight to the program, never through a shell.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return make_error("Failed to open " + url + ": xdg-open could not be started");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return make_error("Failed to open " + url);
    return {};
}

std::vector<std::string> RecordingOpener::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

void RecordingOpener::clear() {
    std::lock_guard lock(mutex_);
    opened_.clear();
}

}  // namespace tavrel::web
