#pragma once
// The set-up hook's job: start the tutorial automation server on its own detached thread
// and return at once. Called once, on the GTK thread, after the main window exists.
// `app`, `scripts` and the bridge outlive the server thread (they live until the process ends).

#include <memory>

#include "app/app_context.hpp"
#include "app/tutorial_bridge.hpp"
#include "platform/script_runner.hpp"

namespace tavrel {

void start_tutorial_server(AppContext& app, std::shared_ptr<TutorialBridge> bridge,
                           platform::ScriptRunner& scripts);

}  // namespace tavrel
