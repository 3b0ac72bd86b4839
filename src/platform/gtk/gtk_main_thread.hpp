#pragma once
// Hands work to the GTK thread. Everything that touches a widget, the web view or a native
// dialog goes through here; workers never call GTK themselves.

#include <functional>

namespace tavrel::gtk {

// Queues `task` on the default main context (the GTK loop) and returns at once. Called on
// the GTK thread itself, it runs `task` immediately.
void post_to_gtk(std::function<void()> task);

// True on the thread that runs the GTK loop.
bool on_gtk_thread();

}  // namespace tavrel::gtk
