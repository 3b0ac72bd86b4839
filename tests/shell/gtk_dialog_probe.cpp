// Test program: shows one native file dialog through GtkFileDialogs, asked for from a worker
// thread exactly as a command does, and prints the answer ("answer: PATH" or "cancelled").
//   tavrel-dialog-probe open|save|folder [START_DIR] [SUGGESTED_NAME]
// e2e/dialogs.e2e.ts answers the dialog with real X events.

#include <gtk/gtk.h>

#include <iostream>
#include <string>
#include <thread>

#include "platform/gtk/gtk_file_dialogs.hpp"
#include "platform/gtk/gtk_main_thread.hpp"

int main(int argc, char** argv) {
    if (argc < 2 || !gtk_init_check(nullptr, nullptr)) return 2;
    using tavrel::platform::DialogKind;
    std::string kind = argv[1];
    tavrel::platform::DialogRequest request;
    request.kind = kind == "save"     ? DialogKind::SaveFile
                   : kind == "folder" ? DialogKind::PickFolder
                                      : DialogKind::OpenFile;
    request.filters = {{"PDF Files", {"pdf"}}};
    if (kind == "folder") request.filters.clear();
    if (argc > 2) request.start_dir = argv[2];
    if (argc > 3) request.suggested_name = argv[3];

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Dialog probe");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    gtk_widget_show_all(window);
    tavrel::gtk::GtkFileDialogs dialogs;
    dialogs.set_parent(GTK_WINDOW(window));

    std::thread worker([&] {
        auto answer = dialogs.show(request);
        std::cout << (answer ? "answer: " + *answer : std::string("cancelled")) << std::endl;
        tavrel::gtk::post_to_gtk([] { gtk_main_quit(); });
    });
    gtk_main();
    worker.join();
    return 0;
}
