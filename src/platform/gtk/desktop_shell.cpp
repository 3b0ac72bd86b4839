/*
 * Runs the application window: a GTK window holding one WebKit view, which loads the embedded
 * interface through a custom scheme served from the embedded assets. Messages posted to the
 * "tavrel" handler are parsed into commands and passed to the installed request handler. Its
 * completion callback posts the answer back to the GTK thread, so a worker may call it. Navigation
 * away from the scheme and new windows are refused, and a script runner lets other threads
 * evaluate JavaScript in the view. run returns only after the window is destroyed and gtk_main
 * ends.
 */
#include "platform/gtk/desktop_shell.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

#include "app/app_info.hpp"
#include "platform/gtk/gtk_main_thread.hpp"
#include "shell/embedded_assets.hpp"

namespace tavrel::gtk {
namespace {

// This scheme is registered with WebKit, marked secure and CORS-enabled, and it is the one
// navigation target allowed besides about: pages.
constexpr const char* kScheme = "tavrel";
constexpr const char* kOrigin = "tavrel://localhost/";
constexpr const char* kMessageHandler = "tavrel";

// ---- embedded assets through the custom scheme ------------------------------------------

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
    // The request path is the lookup key. A missing asset finishes the request with a not-found
    // error, so the page sees a failed load instead of a request left open.
    auto asset = shell::load_asset(webkit_uri_scheme_request_get_path(request));
    if (!asset) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s",
                                    webkit_uri_scheme_request_get_path(request));
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    gsize size = asset->body.size();
    // The bytes move into GLib's ownership; the stream frees them.
    gpointer data = g_memdup2(asset->body.data(), size);
    // The g_free destroy notify frees the copy when the stream is finalised. The local response
    // and stream references are released once the request is finished.
    GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, asset->mime.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// ---- requests from the page -------------------------------------------------------------

// A page request waiting for its answer. Created and answered on the GTK thread; the
// WebKit and JavaScriptCore references are dropped there too.
class PendingReply {
public:
    // Both references are taken so that the reply and its JavaScript context outlive the signal
    // handler while the command runs.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~PendingReply() { release(); }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(const CommandOutcome& outcome) {
        // release nulls reply_, so a second call to answer does nothing.
        if (!reply_) return;
        json::Ordered envelope;
        // The reply is a JSON string, {"ok": value} on success or {"error": text} on failure, for
        // example {"error":"No command handler"}.
        if (outcome.ok)
            envelope["ok"] = outcome.value;
        else
            envelope["error"] = outcome.error;
        std::string text = json::dump_compact(envelope);
        JSCValue* value = jsc_value_new_string(context_, text.c_str());
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
        release();
    }

private:
    void release() {
        // std::exchange nulls each pointer before unreffing it, so answer followed by the
        // destructor drops each reference only once.
        if (reply_) webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
        if (context_) g_object_unref(std::exchange(context_, nullptr));
    }
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// A string message is taken as its text. Any other value is serialised to unindented JSON, so an
// object posted by the page also arrives as JSON text.
std::string message_text(JSCValue* value) {
    if (jsc_value_is_string(value)) {
        gchar* s = jsc_value_to_string(value);
        std::string out = s ? s : "";
        g_free(s);
        return out;
    }
    gchar* s = jsc_value_to_json(value, 0);
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

gboolean on_page_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                         gpointer data) {
    // data is the address of DesktopShell's handler_ member, as connected in run.
    auto& handler = *static_cast<DesktopShell::RequestHandler*>(data);
    // The completion callback and the task it posts share this object, and answer drops the WebKit
    // references on the GTK thread.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    auto request = shell::parse_page_request(message_text(value));
    // A parse failure is answered with the parser's error and a missing handler with "No command
    // handler"; either way the reply goes out at once.
    if (!request || !handler) {
        pending->answer(CommandOutcome::failure(request ? "No command handler" : request.error()));
        return TRUE;
    }
    handler(std::move(request->command), std::move(request->args), [pending](CommandOutcome outcome) {
        // The outcome is moved into the posted task, so the envelope is built and returned on the
        // GTK thread where the WebKit objects belong.
        post_to_gtk([pending, outcome = std::move(outcome)] { pending->answer(outcome); });
    });
    // TRUE tells WebKit that this handler has taken the reply.
    return TRUE;  // answered later, through the reply
}

// ---- the page stays the application -----------------------------------------------------

// A navigation of the main frame away from the embedded page would replace the whole user
// interface (and lose the open document); links to the outside go to the opener instead.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    // New-window requests are always ignored.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Other decision types, such as responses, get WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    if (target.starts_with(std::string(kScheme) + ":") || target.starts_with("about:")) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// ---- scripts from the tutorial server ---------------------------------------------------

class WebViewScriptRunner final : public platform::ScriptRunner {
public:
    explicit WebViewScriptRunner(WebKitWebView* view) : view_(WEBKIT_WEB_VIEW(g_object_ref(view))) {}
    // The runner lives until the process ends (server threads may hold it), so the web view
    // reference is kept for that long too.
    void run_script(std::string script) override {
        WebKitWebView* view = view_;
        // The evaluation is posted to the GTK thread, so server threads may call run_script. No
        // callback is passed, so results and errors are dropped.
        post_to_gtk([view, script = std::move(script)] {
            webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
        });
    }

private:
    WebKitWebView* view_;
};

// ---- system colours ---------------------------------------------------------------------

// The interface is dark unless the desktop asks for light colours. WebKitGTK answers
// prefers-color-scheme from GTK's dark-theme preference, so that preference is set to dark
// unless the GNOME colour-scheme setting says "prefer-light".
void follow_system_colours() {
    bool prefer_light = false;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // g_settings_new is reached only once the schema and key are known to exist, because GLib
    // treats a missing schema there as fatal. Without them prefer_light stays false.
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (schema) {
        if (g_settings_schema_has_key(schema, "color-scheme")) {
            GSettings* settings = g_settings_new("org.gnome.desktop.interface");
            gchar* scheme = g_settings_get_string(settings, "color-scheme");
            prefer_light = g_strcmp0(scheme, "prefer-light") == 0;
            g_free(scheme);
            g_object_unref(settings);
        }
        g_settings_schema_unref(schema);
    }
    // Example: "default" and "prefer-dark" both set the dark preference to true; only
    // "prefer-light" sets it to false.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", !prefer_light, nullptr);
}

// Holds the view for the automation callbacks. It lives on run's stack, which stays valid because
// run remains inside gtk_main until the window closes.
struct AutomationContext {
    WebKitWebView* view;
};

}  // namespace

Result<void> DesktopShell::run(const WindowConfig& config, const ShellOptions& options) {
    // gtk_init_check fails when no display can be opened. The error names the display argument
    // when one was given.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = gdk_get_display_arg_name();
        return make_error(std::string("cannot open display ") + (display ? display : "(DISPLAY is not set)"));
    }
    follow_system_colours();

    WebKitWebContext* context = webkit_web_context_get_default();
    // The scheme is registered on the default context before the view is created and kOrigin is
    // loaded.
    webkit_web_context_register_uri_scheme(context, kScheme, serve_asset, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The open-links script is injected into the top frame at document start, before the page's
    // own scripts run; a missing asset just skips it.
    if (auto script = shell::load_asset(shell::kOpenLinksScriptPath)) {
        WebKitUserScript* user_script =
            webkit_user_script_new(script->body.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, user_script);
        webkit_user_script_unref(user_script);
    }
    // The detail of the signal name has to equal the handler name registered on the next line for
    // messages to reach on_page_message.
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                     G_CALLBACK(on_page_message), &handler_);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, "is-controlled-by-automation",
                                              options.allow_automation ? TRUE : FALSE, nullptr));
    // The view was given the content manager as a construct property, so the creation reference is
    // dropped.
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // Console messages go to stdout only when automation is allowed.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.allow_automation);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);

    AutomationContext automation{view};
    if (options.allow_automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                             WebKitApplicationInfo* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, app_info::kProductName);
                             webkit_automation_session_set_application_info(session, info);
                             webkit_application_info_unref(info);
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) {
                                                  // An automation session asking for a web view is
                                                  // handed the one existing view, so a driver controls
                                                  // the main window.
                                                  return static_cast<AutomationContext*>(d)->view;
                                              }),
                                              data);
                         }),
                         &automation);
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_role(GTK_WINDOW(window), config.label.c_str());
    gtk_widget_set_name(window, config.label.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // The dialogs get this window as their parent before the page can ask for one.
    if (dialogs_) dialogs_->set_parent(GTK_WINDOW(window));

    webkit_web_view_load_uri(view, (std::string(kOrigin) + config.entry).c_str());
    gtk_widget_show_all(window);

    // The runner is created after the load has started and is handed to setup_. A failing setup
    // destroys the window and returns the error without entering the main loop.
    scripts_ = std::make_unique<WebViewScriptRunner>(view);
    if (setup_) {
        if (auto set_up = setup_(*scripts_); !set_up) {
            gtk_widget_destroy(window);
            return make_error("Failed to setup app: " + set_up.error());
        }
    }
    // Blocks until the window's destroy signal calls gtk_main_quit.
    gtk_main();
    return {};
}

}  // namespace tavrel::gtk
