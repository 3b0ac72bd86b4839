#include "app/tutorial_commands.hpp"

namespace tavrel {

Result<void> tutorial_bridge_result(const std::string& data, const std::shared_ptr<TutorialBridge>& bridge) {
    if (bridge) bridge->deliver(data);
    return {};
}

}  // namespace tavrel
