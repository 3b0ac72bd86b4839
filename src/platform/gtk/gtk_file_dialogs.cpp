/*
 * Shows native file choosers for workers. show() creates a shared RunningDialog that holds a
 * promise, and start_dialog builds and shows the chooser on the GTK thread. The chooser's response
 * handler fills the promise once and drops the dialog, while the worker waits on the matching
 * future. Extension filters become case-insensitive glob patterns, and a chosen file comes back as
 * a local path or else a URI.
 */
#include "platform/gtk/gtk_file_dialogs.hpp"

#include <future>
#include <memory>
#include <utility>

#include "platform/gtk/gtk_main_thread.hpp"

namespace tavrel::gtk {
namespace {

using Answer = std::optional<std::string>;

// GTK 3 patterns are case-sensitive: "pdf" becomes "*.[pP][dD][fF]".
std::string any_case_pattern(const std::string& ext) {
    // Each letter becomes a bracket pair holding both cases, and each glob metacharacter is
    // bracketed so it matches literally: "t?t" becomes "*.[tT][?][tT]". Digits, dots and other
    // characters are copied unchanged.
    std::string out = "*.";
    for (unsigned char c : ext) {
        if (std::isalpha(c)) {
            out += '[';
            out += static_cast<char>(std::tolower(c));
            out += static_cast<char>(std::toupper(c));
            out += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            out += '[';
            out += static_cast<char>(c);
            out += ']';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

const char* default_title(platform::DialogKind kind) {
    switch (kind) {
        case platform::DialogKind::OpenFile:
            return "Open File";
        case platform::DialogKind::SaveFile:
            return "Save File";
        case platform::DialogKind::PickFolder:
            return "Select Folder";
    }
    // Reached only if kind holds a value outside the three enumerators; the title is then empty.
    return "";
}

// Lives from show() until the dialog's response. The dialog's response handler holds one
// reference; the handler drops the dialog, whose finalisation releases that reference.
struct RunningDialog {
    GtkFileChooserNative* native = nullptr;
    // Guards against a second response signal, because setting a std::promise twice throws.
    bool answered = false;
    std::promise<Answer> answer;
    ~RunningDialog() {
        // Drops the creation reference only when no response came; after a response the handler
        // has already cleared native.
        if (native) g_object_unref(native);
    }
};
using RunningPtr = std::shared_ptr<RunningDialog>;

// Prefers a local filename and falls back to the URI; nullopt when the chooser has neither.
Answer chosen(GtkFileChooser* chooser) {
    if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
        std::string path(file);
        g_free(file);
        return path;
    }
    // Not a local file (a portal may answer a URI): the command turns it into a path or
    // reports "Invalid file URL".
    if (gchar* uri = gtk_file_chooser_get_uri(chooser)) {
        std::string text(uri);
        g_free(uri);
        return text;
    }
    return std::nullopt;
}

void start_dialog(const platform::DialogRequest& request, GtkWindow* parent, const RunningPtr& running) {
    GtkFileChooserAction action =
        request.kind == platform::DialogKind::SaveFile     ? GTK_FILE_CHOOSER_ACTION_SAVE
        : request.kind == platform::DialogKind::PickFolder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                           : GTK_FILE_CHOOSER_ACTION_OPEN;
    // An empty title takes the kind's default, e.g. "Save File" for a save dialog.
    std::string title = request.title.empty() ? default_title(request.kind) : request.title;
    running->native = gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(running->native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(running->native), TRUE);
    for (const auto& f : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& ext : f.extensions)
            gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
    // The start folder is applied only if it is an existing directory at this moment; otherwise
    // the chooser keeps its own default.
    if (request.start_dir && g_file_test(request.start_dir->c_str(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(chooser, request.start_dir->c_str());
    if (request.kind == platform::DialogKind::SaveFile) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!request.suggested_name.empty())
            gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    }
    // The signal data is a heap copy of the shared pointer, keeping RunningDialog alive while the
    // handler is connected; the destroy notify below deletes that copy.
    auto holder = std::make_unique<RunningPtr>(running);
    g_signal_connect_data(
        running->native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
            RunningDialog& run = **static_cast<RunningPtr*>(data);
            if (run.answered) return;
            run.answered = true;
            run.answer.set_value(response == GTK_RESPONSE_ACCEPT ? chosen(GTK_FILE_CHOOSER(dialog))
                                                                 : std::nullopt);
            // Releasing the creation reference finalises the dialog, which destroys the closure
            // and so the held shared pointer; the exchange stops the destructor from releasing it
            // again.
            g_object_unref(std::exchange(run.native, nullptr));
        }),
        holder.release(),
        +[](gpointer data, GClosure*) { std::unique_ptr<RunningPtr>(static_cast<RunningPtr*>(data)); },
        GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(running->native));
}

}  // namespace

std::optional<std::string> GtkFileDialogs::show(const platform::DialogRequest& request) {
    auto running = std::make_shared<RunningDialog>();
    std::future<Answer> answer = running->answer.get_future();
    // Pumps the GTK loop one iteration at a time until the response handler has set the promise.
    if (on_gtk_thread()) {
        // Not expected (commands run on workers), but waiting here would freeze the loop that
        // must answer: run the dialog in a nested loop instead.
        start_dialog(request, parent_.load(), running);
        while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) gtk_main_iteration();
        return answer.get();
    }
    // The task gets its own copies of the request and of the shared RunningDialog; the worker then
    // blocks until the response arrives.
    post_to_gtk([this, request, running] { start_dialog(request, parent_.load(), running); });
    return answer.get();
}

}  // namespace tavrel::gtk
