// tavrel-web: the development and test shell. Serves the embedded user interface and the
// command table over HTTP on 127.0.0.1 only (routes in web/web_shell.hpp). File dialogs are
// answered from a queue that tests fill; the opener records addresses (and opens them only
// with --open-links).
//   tavrel-web [--port N] [--data-dir DIR] [--open-links]
// --port 0 (the default) picks a free port. The line "Listening on http://127.0.0.1:PORT/"
// on standard output says the server is ready.

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <memory>

#include "app/app_context.hpp"
#include "app/app_info.hpp"
#include "platform/linux/http_client.hpp"
#include "platform/queued_file_dialogs.hpp"
#include "shell/request_router.hpp"
#include "web/web_shell.hpp"

int main(int argc, char** argv) {
    CLI::App cli{"Tavrel's user interface and commands over HTTP on 127.0.0.1 (development and tests)"};
    std::uint16_t port = 0;
    std::string data_dir;
    bool open_links = false;
    cli.add_option("--port", port, "Port on 127.0.0.1; 0 picks a free one");
    cli.add_option("--data-dir", data_dir, "Per-user data folder to use");
    cli.add_flag("--open-links", open_links, "Open addresses given to the opener with xdg-open");
    CLI11_PARSE(cli, argc, argv);

    // SIGTERM and SIGINT end the process through sigwait below, after the server closed.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    try {
        auto bridge = std::make_shared<tavrel::TutorialBridge>();
        tavrel::platform::QueuedFileDialogs dialogs;
        tavrel::web::RecordingOpener opener(open_links);
        tavrel::platform::CurlHttpClient http_client;
        tavrel::AppContext app{
            data_dir.empty() ? tavrel::default_data_dir() : std::filesystem::path(data_dir), dialogs};
        tavrel::shell::OpenerService opener_service(opener);
        tavrel::shell::HttpService http_service(http_client, tavrel::app_info::kProductSite);
        tavrel::shell::RequestRouter router(tavrel::CommandEnv{app, bridge}, {opener_service, http_service});
        tavrel::web::WebShell shell(router, dialogs, opener);
        tavrel::web::LoopbackHttpServer server(
            [&shell](const tavrel::web::HttpRequest& r) { return shell.handle(r); }, port);
        server.start();
        std::cout << "Listening on http://127.0.0.1:" << server.port() << "/" << std::endl;
        int signal = 0;
        sigwait(&stop_signals, &signal);
    } catch (const std::exception& e) {
        std::cerr << "error while running tavrel-web: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
