/*
 * Answers dialog requests from a first-in, first-out queue of preset answers and records every
 * request for later inspection. One mutex guards both lists, so tests and workers may call these
 * methods from different threads.
 */
#include "platform/queued_file_dialogs.hpp"

namespace tavrel::platform {

void QueuedFileDialogs::push_answer(std::optional<std::string> answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

void QueuedFileDialogs::clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
    requests_.clear();
}

std::optional<std::string> QueuedFileDialogs::show(const DialogRequest& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // The request is recorded even when the queue is empty. An empty queue and a queued nullopt
    // both answer "cancelled".
    if (answers_.empty()) return std::nullopt;
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

std::vector<DialogRequest> QueuedFileDialogs::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace tavrel::platform
