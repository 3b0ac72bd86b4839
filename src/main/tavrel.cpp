// tavrel: the desktop application. One GTK window with the embedded user interface in a
// WebKitGTK web view; synchronous commands run in order on one serial command thread,
// asynchronous ones (native dialogs) on a worker pool, never on the GTK thread.
//   tavrel [--data-dir DIR] [--automation]
// Both options are for development and tests: --data-dir replaces the per-user data folder,
// --automation lets WebKitWebDriver drive the window.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/app_context.hpp"
#include "app/app_info.hpp"
#include "app/tutorial_server.hpp"
#include "platform/gtk/desktop_shell.hpp"
#include "platform/gtk/gio_opener.hpp"
#include "platform/gtk/gtk_file_dialogs.hpp"
#include "platform/linux/http_client.hpp"
#include "shell/request_router.hpp"

namespace {

struct LaunchOptions {
    std::filesystem::path data_dir;
    bool automation = false;
};

// The run routine: start-up in its fixed order, then the GTK loop until the window closes.
int run(const LaunchOptions& launch) {
    using namespace tavrel;
    // The one piece of state kept in memory for the life of the process.
    auto bridge = std::make_shared<TutorialBridge>();

    // The shell and its services, in this order: file dialogs, opener, HTTP client.
    gtk::DesktopShell shell;
    gtk::GtkFileDialogs dialogs;
    shell.register_file_dialogs(dialogs);
    gtk::GioOpener opener;
    shell::OpenerService opener_service(opener);
    platform::CurlHttpClient http_client;
    shell::HttpService http_service(http_client, app_info::kProductSite);

    // Shared state handed to every command.
    AppContext app{launch.data_dir.empty() ? default_data_dir() : launch.data_dir, dialogs};
    CommandEnv env{app, bridge};

    // The set-up hook: starts the tutorial server once the window exists.
    shell.register_setup_hook([&app, bridge](platform::ScriptRunner& scripts) -> Result<void> {
        start_tutorial_server(app, bridge, scripts);
        return {};
    });

    // The dispatcher for every request that is not addressed to a shell service.
    shell::RequestRouter router(env, {opener_service, http_service});
    shell.register_request_handler([&router](std::string command, json::Value args, shell::Reply reply) {
        router.submit(std::move(command), std::move(args), std::move(reply));
    });

    gtk::WindowConfig window{app_info::kMainWindowLabel, app_info::kProductName, 1200, 800, "index.html"};
    if (auto ran = shell.run(window, gtk::ShellOptions{launch.automation}); !ran) {
        std::cerr << "error while running Tavrel: " << ran.error() << std::endl;
        return 101;
    }
    // The window is closed: the process ends now. Workers may still wait on dialogs of a loop
    // that no longer runs, so nothing is torn down; every file was written by its command.
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Tavrel: put stamps on PDF documents"};
    std::string data_dir;
    bool automation = false;
    cli.add_option("--data-dir", data_dir, "Per-user data folder to use (tests)");
    cli.add_flag("--automation", automation, "Allow WebKitWebDriver to drive the window (tests)");
    // WebKit's own flags are not ours to reject.
    cli.allow_extras();
    CLI11_PARSE(cli, argc, argv);
    return run(LaunchOptions{data_dir, automation});
}
