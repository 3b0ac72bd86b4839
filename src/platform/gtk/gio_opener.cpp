/*
 * Opens an address with the desktop's default handler, always on the GTK thread. A worker posts
 * the launch there and waits on a promise for its result, while a caller already on the GTK thread
 * launches directly.
 */
#include "platform/gtk/gio_opener.hpp"

#include <gio/gio.h>

#include <future>

#include "platform/gtk/gtk_main_thread.hpp"

namespace tavrel::gtk {
namespace {

Result<void> launch(const std::string& url) {
    GError* error = nullptr;
    // A failure without a GError still gives a reason: "no handler".
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
    std::string reason = error ? error->message : "no handler";
    g_clear_error(&error);
    return make_error("Failed to open " + url + ": " + reason);
}

}  // namespace

Result<void> GioOpener::open_url(const std::string& url) {
    // Posting and then waiting from the GTK thread itself would block the loop that has to run the
    // task.
    if (on_gtk_thread()) return launch(url);
    auto done = std::make_shared<std::promise<Result<void>>>();
    auto result = done->get_future();
    post_to_gtk([done, url] { done->set_value(launch(url)); });
    return result.get();
}

}  // namespace tavrel::gtk
