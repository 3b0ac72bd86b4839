/*
 * Guards one optional result slot with a mutex and condition variable. deliver overwrites the slot
 * and signals, and wait_for_result takes the value out.
 */
#include "app/tutorial_bridge.hpp"

namespace tavrel {

void TutorialBridge::deliver(std::string data) {
    {
        std::lock_guard lock(mutex_);
        slot_ = std::move(data);
    }
    signal_.notify_one();
}

void TutorialBridge::clear() {
    std::lock_guard lock(mutex_);
    slot_.reset();
}

std::optional<std::string> TutorialBridge::wait_for_result(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // On timeout the slot is still empty, so an empty optional comes back. Either way the slot is
    // left empty.
    signal_.wait_for(lock, timeout, [&] { return slot_.has_value(); });
    auto out = std::move(slot_);
    slot_.reset();
    return out;
}

}  // namespace tavrel
