#pragma once
// The desktop shell: one GTK window holding a WebKitGTK web view that shows the embedded
// user interface from the custom "tavrel:" scheme. The page sends requests with
//   window.webkit.messageHandlers.tavrel.postMessage(JSON.stringify({cmd, args}))
// and its promise resolves to a JSON text: {"ok": result} or {"error": "text"}
// (ui/src/ipc.ts turns that into a resolved value or a rejection with the bare text).

#include <functional>
#include <memory>
#include <string>

#include "model/strict_json.hpp"
#include "platform/gtk/gtk_file_dialogs.hpp"
#include "platform/script_runner.hpp"
#include "shell/request_router.hpp"
#include "util/result.hpp"

namespace tavrel::gtk {

struct WindowConfig {
    std::string label;  // also the window's WM_WINDOW_ROLE
    std::string title;
    int width = 0;  // inner size in logical pixels
    int height = 0;
    std::string entry;  // page inside the embedded assets, "index.html"
};

struct ShellOptions {
    // Lets WebKitWebDriver drive the window (the web view is then controlled by automation).
    // Off unless asked for on the command line.
    bool allow_automation = false;
};

class DesktopShell {
public:
    // Called once on the GTK thread after the main window exists; an error stops start-up
    // with "Failed to setup app: ...".
    using SetupHook = std::function<Result<void>(platform::ScriptRunner& scripts)>;
    // Receives every request of the page; must answer through the reply exactly once, from
    // any thread.
    using RequestHandler = std::function<void(std::string command, json::Value args, shell::Reply reply)>;

    void register_file_dialogs(GtkFileDialogs& dialogs) { dialogs_ = &dialogs; }
    void register_setup_hook(SetupHook hook) { setup_ = std::move(hook); }
    void register_request_handler(RequestHandler handler) { handler_ = std::move(handler); }

    // Opens the display, builds the window, runs the set-up hook and the GTK loop until the
    // window is closed. Errors: no display, set-up hook failure.
    Result<void> run(const WindowConfig& window, const ShellOptions& options);

private:
    GtkFileDialogs* dialogs_ = nullptr;
    SetupHook setup_;
    RequestHandler handler_;
    // Kept for the life of the shell: the tutorial server's threads use it until the end.
    std::unique_ptr<platform::ScriptRunner> scripts_;
};

}  // namespace tavrel::gtk
