#pragma once
// The routes of tavrel-web:
//   GET  /, /index.html, /assets/...   the embedded user interface
//   POST /ipc                          {"cmd": name, "args": {...}} -> 200 with the JSON result,
//                                      or 400 with the bare error text (text/plain)
// Test-only routes (the dialogs of this shell are answered from a queue, never by a person):
//   POST /__test/dialog-answers        {"answers": ["/path", null, ...]}: queued in order, null cancels
//   GET  /__test/dialog-requests       the dialogs shown so far: [{kind, title, filters, startDir,
//   suggestedName}] GET  /__test/opened-urls           the addresses given to the opener so far POST
//   /__test/reset                 forgets queued answers, seen dialogs and opened addresses
// Every request must name a loopback host (Host header), and a request carrying an Origin
// must come from a loopback origin; POSTs must be application/json. A web page elsewhere in
// the user's browser therefore cannot call commands (cross-site requests, DNS rebinding).

#include "platform/queued_file_dialogs.hpp"
#include "shell/request_router.hpp"
#include "web/http_server.hpp"
#include "web/recording_opener.hpp"

namespace tavrel::web {

class WebShell {
public:
    WebShell(shell::RequestRouter& router, platform::QueuedFileDialogs& dialogs, RecordingOpener& opener)
        : router_(router), dialogs_(dialogs), opener_(opener) {}

    HttpResponse handle(const HttpRequest& request);

private:
    HttpResponse ipc(const HttpRequest& request);
    HttpResponse test_route(const HttpRequest& request);

    shell::RequestRouter& router_;
    platform::QueuedFileDialogs& dialogs_;
    RecordingOpener& opener_;
};

// True when a Host or Origin header names this machine's loopback interface.
bool is_loopback_host(const std::string& host_header);
bool is_loopback_origin(const std::string& origin_header);

}  // namespace tavrel::web
