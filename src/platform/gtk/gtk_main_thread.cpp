/*
 * Queues closures on the default GLib main context and tells whether the calling thread owns that
 * context.
 */
#include "platform/gtk/gtk_main_thread.hpp"

#include <glib.h>

#include <memory>

namespace tavrel::gtk {

void post_to_gtk(std::function<void()> task) {
    using Task = std::function<void()>;
    // The task is boxed on the heap so it can pass as a gpointer; G_SOURCE_REMOVE runs it once,
    // and the destroy notify then deletes the box.
    auto boxed = std::make_unique<Task>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<Task*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed.release(), [](gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)); });
}

bool on_gtk_thread() { return g_main_context_is_owner(g_main_context_default()); }

}  // namespace tavrel::gtk
