/*
 * Logs the page's tutorial result to standard error, then passes it to the bridge when one exists.
 */
#include "app/tutorial_commands.hpp"

#include <cstdio>

namespace tavrel {

std::string tutorial_ipc_log_line(std::string_view data) {
    constexpr std::size_t kShown = 80;
    // A 100-byte string is cut at 80 and then backed up over continuation bytes. Data of 80 bytes
    // or fewer is shown whole but still gets the trailing dots.
    std::size_t cut = std::min(kShown, data.size());
    // Byte 80 may fall inside a character: back up to its first byte.
    while (cut > 0 && cut < data.size() && (static_cast<unsigned char>(data[cut]) & 0xC0) == 0x80) --cut;
    std::string line = "[tutorial-ipc] Got result: ";
    line.append(data.substr(0, cut));
    line += "...\n";
    return line;
}

Result<void> tutorial_bridge_result(const std::string& data, const std::shared_ptr<TutorialBridge>& bridge) {
    const std::string line = tutorial_ipc_log_line(data);
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Without a bridge the result is only logged, and the command still succeeds.
    if (bridge) bridge->deliver(data);
    return {};
}

}  // namespace tavrel
