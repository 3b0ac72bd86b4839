#pragma once
// The tutorial automation server: a line-oriented JSON service on 127.0.0.1 that lets an
// outside program drive the running application (ping, eval, query, invoke). Requests that
// need the page are carried out by a script handed to the ScriptRunner; the script answers
// through tutorial_bridge_result, and the connection's thread waits for that answer on the
// TutorialBridge.
//
// Only programs of the user who runs the application are served, and a connection whose
// first line is an HTTP request line (a web page in a browser posting to us) is closed at
// once without a reply.

#include <chrono>
#include <cstdint>
#include <memory>

#include "app/app_context.hpp"
#include "app/tutorial_bridge.hpp"
#include "platform/script_runner.hpp"
#include "util/result.hpp"

namespace tavrel {

struct TutorialServerOptions {
    std::uint16_t port = 9876;  // 0 lets the system pick one (tests)
    std::chrono::milliseconds answer_timeout{10'000};
    std::size_t max_line_bytes = 1u << 20;  // a longer request line closes the connection
};

class TutorialServer {
public:
    // `runner` must outlive the server.
    TutorialServer(std::shared_ptr<TutorialBridge> bridge, platform::ScriptRunner& runner,
                   TutorialServerOptions options = {});
    // Stops serving, closes every connection and waits for their threads.
    ~TutorialServer();
    TutorialServer(const TutorialServer&) = delete;
    TutorialServer& operator=(const TutorialServer&) = delete;

    // Binds 127.0.0.1 at the configured port and writes the "Listening" or "Failed to bind"
    // line. Answers the bound port, or the system's error text.
    Result<std::uint16_t> bind();
    // Accepts connections, each on a thread of its own, until stop(). Call after a
    // successful bind(), on the listener thread.
    void serve();
    // Ends serve() and closes open connections. Any thread; idempotent.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The set-up hook's job: starts a detached listener thread that runs the server for the rest
// of the process on 127.0.0.1:9876 and returns at once. Called once, on the GTK thread, after
// the main window exists. The server stays off (after its "Failed to bind" line) when the
// port is taken. `app`, `scripts` and the bridge live until the process ends.
void start_tutorial_server(AppContext& app, std::shared_ptr<TutorialBridge> bridge, platform::ScriptRunner& scripts);

}  // namespace tavrel
