#include "app/tutorial_server.hpp"

namespace tavrel {

// Placeholder until the tutorial server lands: the application runs without it.
void start_tutorial_server(AppContext&, std::shared_ptr<TutorialBridge>, platform::ScriptRunner&) {}

}  // namespace tavrel
