#pragma once
// Runs JavaScript in the window's page. Implemented by the window shell (on the GUI thread);
// the tutorial server uses it to hand scripts to the page.

#include <string>

namespace tavrel::platform {

class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    // Queues `script` to run in the page and returns at once, from any thread. The script's
    // value is not returned: scripts report back through a command of their own.
    virtual void evaluate(std::string script) = 0;
};

}  // namespace tavrel::platform
