#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/tutorial_bridge.hpp"
#include "util/result.hpp"

namespace tavrel {

// The page's answer to a script the tutorial server sent: logged with tutorial_ipc_log_line
// and stored in the bridge for the waiting connection.
Result<void> tutorial_bridge_result(const std::string& data, const std::shared_ptr<TutorialBridge>& bridge);

// "[tutorial-ipc] Got result: " + the first 80 bytes of `data` (cut back to a whole UTF-8
// character) + "...\n".
std::string tutorial_ipc_log_line(std::string_view data);

}  // namespace tavrel
