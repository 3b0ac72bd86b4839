#pragma once
// Native file dialogs (GtkFileChooserNative: the desktop portal when there is one, GTK's own
// chooser otherwise). show() is called by a worker: the dialog runs on the GTK thread and
// the worker waits for the answer.

#include <gtk/gtk.h>

#include <atomic>

#include "platform/file_dialogs.hpp"

namespace tavrel::gtk {

class GtkFileDialogs final : public platform::FileDialogs {
public:
    // The window the dialogs are modal for; set on the GTK thread once the window exists.
    void set_parent(GtkWindow* parent) { parent_ = parent; }
    std::optional<std::string> show(const platform::DialogRequest& request) override;

private:
    std::atomic<GtkWindow*> parent_{nullptr};
};

}  // namespace tavrel::gtk
