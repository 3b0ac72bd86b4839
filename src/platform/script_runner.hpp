#pragma once
// Runs a script in the page of the main window (used by the tutorial server). The script is
// handed to the web view's own thread and run there later; run_script never waits for it,
// never reports its value, and may be called from any thread. A script reports back, if it
// wants to, through an ordinary command call (tutorial_bridge_result).

#include <string>

namespace tavrel::platform {

class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    virtual void run_script(std::string script) = 0;
};

}  // namespace tavrel::platform
