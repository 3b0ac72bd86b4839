#pragma once
// The one piece of in-memory state shared for the life of the process: the result slot the
// page fills through tutorial_bridge_result and the tutorial server waits on.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace tavrel {

class TutorialBridge {
public:
    // Stores a result and wakes one waiter.
    void deliver(std::string data);
    // Empties the slot (before a new exchange).
    void clear();
    // Waits up to `timeout` for a result and takes it out of the slot.
    std::optional<std::string> wait_for_result(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    std::optional<std::string> slot_;
};

}  // namespace tavrel
