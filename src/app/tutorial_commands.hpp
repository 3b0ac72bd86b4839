#pragma once

#include <memory>
#include <string>

#include "app/tutorial_bridge.hpp"
#include "util/result.hpp"

namespace tavrel {

// The page's answer to a script the tutorial server sent: stored in the bridge for the
// waiting connection.
Result<void> tutorial_bridge_result(const std::string& data, const std::shared_ptr<TutorialBridge>& bridge);

}  // namespace tavrel
