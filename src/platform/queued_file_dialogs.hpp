#pragma once
// File dialogs answered from a queue instead of a person: used by tavrel-cli (--answer,
// --cancel) and tavrel-web (its test endpoint). An empty queue answers "cancelled".

#include <deque>
#include <mutex>

#include "platform/file_dialogs.hpp"

namespace tavrel::platform {

class QueuedFileDialogs final : public FileDialogs {
public:
    void push_answer(std::optional<std::string> answer);
    void clear();
    std::optional<std::string> show(const DialogRequest& request) override;
    // Requests seen so far, oldest first (tests check titles, filters, names, folders).
    std::vector<DialogRequest> requests() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<DialogRequest> requests_;
};

}  // namespace tavrel::platform
