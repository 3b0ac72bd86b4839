#pragma once
// The opener of tavrel-web: it records the addresses the page asked to open (tests read
// them back) and, when asked at start-up, also opens them with xdg-open.

#include <mutex>
#include <string>
#include <vector>

#include "platform/opener.hpp"

namespace tavrel::web {

class RecordingOpener final : public platform::Opener {
public:
    explicit RecordingOpener(bool launch) : launch_(launch) {}
    Result<void> open_url(const std::string& url) override;
    std::vector<std::string> opened() const;
    void clear();

private:
    bool launch_;
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
};

}  // namespace tavrel::web
