#pragma once
// Opens addresses with the desktop's default handler (g_app_info_launch_default_for_uri),
// on the GTK thread; the calling worker waits for the launch to be done.

#include "platform/opener.hpp"

namespace tavrel::gtk {

class GioOpener final : public platform::Opener {
public:
    Result<void> open_url(const std::string& url) override;
};

}  // namespace tavrel::gtk
