/*
 * Routes each request of the browser shell: handle checks the Host and Origin headers, sends JSON
 * POSTs to /ipc, /__test/ paths to test_route, and GET or HEAD of any other path to the embedded
 * assets, adding the link script to HTML pages. ipc parses the page request, hands it to the
 * router and blocks the connection's thread on a future until the router's callback fills the
 * promise. The test routes feed and read the queued dialogs and the recording opener that the
 * shell holds by reference.
 */
#include "web/web_shell.hpp"

#include <future>

#include "shell/embedded_assets.hpp"

namespace tavrel::web {
namespace {

HttpResponse text(int status, std::string body) {
    return {status, "text/plain; charset=utf-8", std::move(body)};
}
HttpResponse json_response(const json::Ordered& v) {
    return {200, "application/json", json::dump_compact(v)};
}

// A bracketed IPv6 host keeps everything up to the closing bracket, so "[::1]:8080" gives "[::1]";
// any other host is cut at its first colon, so "localhost:8080" gives "localhost". If the bracket
// never closes, find returns npos, npos + 1 wraps to 0, and the host comes out empty.
std::string strip_port(const std::string& host) {
    if (!host.empty() && host[0] == '[') return host.substr(0, host.find(']') + 1);
    return host.substr(0, host.find(':'));
}

const char* kind_name(platform::DialogKind k) {
    switch (k) {
        case platform::DialogKind::OpenFile:
            return "open";
        case platform::DialogKind::SaveFile:
            return "save";
        case platform::DialogKind::PickFolder:
            return "folder";
    }
    // Reached only for a value outside the three named kinds.
    return "open";
}

// The browser gets the same page script as the window: the click interception of links.
std::string with_open_links_script(std::string html) {
    const std::string tag = "<script src=\"" + std::string(shell::kOpenLinksScriptPath) + "\"></script>";
    auto head = html.find("</head>");
    // Without a </head> the tag goes in front of the whole page.
    if (head == std::string::npos) return tag + html;
    return html.insert(head, tag);
}

}  // namespace

bool is_loopback_host(const std::string& host_header) {
    std::string host = strip_port(host_header);
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool is_loopback_origin(const std::string& origin) {
    constexpr std::string_view kHttp = "http://";
    return origin.starts_with(kHttp) && is_loopback_host(origin.substr(kHttp.size()));
}

HttpResponse WebShell::handle(const HttpRequest& request) {
    if (!is_loopback_host(request.header("host"))) return text(403, "Forbidden host");
    std::string origin = request.header("origin");
    // An empty Origin passes; only one that is present and not loopback is refused.
    if (!origin.empty() && !is_loopback_origin(origin)) return text(403, "Forbidden origin");
    const std::string path = request.path();
    if (request.method == "POST") {
        // Every POST, test routes included, must be JSON before any path is matched; a JSON POST
        // to a path other than /ipc falls through to the test routes or, failing those, to 405.
        if (!request.header("content-type").starts_with("application/json"))
            return text(415, "Send application/json");
        if (path == "/ipc") return ipc(request);
    }
    // Test paths are reached with any method; test_route answers 404 when the method does not
    // match.
    if (path.starts_with("/__test/")) return test_route(request);
    if (request.method != "GET" && request.method != "HEAD") return text(405, "Method not allowed");
    auto asset = shell::load_asset(path);
    if (!asset) return text(404, "Not found");
    // Only HTML assets get the script tag; other assets are served byte for byte.
    if (asset->mime.starts_with("text/html")) asset->body = with_open_links_script(std::move(asset->body));
    return {200, asset->mime, std::move(asset->body)};
}

HttpResponse WebShell::ipc(const HttpRequest& request) {
    auto parsed = shell::parse_page_request(request.body);
    if (!parsed) return text(400, parsed.error());
    // The connection's own thread waits; the command runs where the router puts it.
    auto promise = std::make_shared<std::promise<CommandOutcome>>();
    auto answer = promise->get_future();
    router_.submit(std::move(parsed->command), std::move(parsed->args),
                   [promise](CommandOutcome outcome) { promise->set_value(std::move(outcome)); });
    CommandOutcome outcome = answer.get();
    // A failed command answers 400 with the bare error text, not JSON.
    if (!outcome.ok) return text(400, std::move(outcome.error));
    return json_response(outcome.value);
}

HttpResponse WebShell::test_route(const HttpRequest& request) {
    const std::string path = request.path();
    if (path == "/__test/dialog-answers" && request.method == "POST") {
        auto parsed = json::parse_value(request.body);
        // Bad JSON, a non-object, or a missing or non-array "answers" all give the same 400.
        if (!parsed || !parsed->is_object() || !(*parsed).contains("answers") ||
            !(*parsed)["answers"].is_array())
            return text(400, "Expected {\"answers\": [path or null, ...]}");
        // Every entry is checked in a first pass, so one bad entry means nothing at all is queued.
        for (const auto& a : (*parsed)["answers"]) {
            if (!a.is_null() && !a.is_string()) return text(400, "Each answer is a path string or null");
        }
        for (const auto& a : (*parsed)["answers"])
            dialogs_.push_answer(a.is_null() ? std::nullopt
                                             : std::optional<std::string>(a.get<std::string>()));
        return json_response(nullptr);
    }
    if (path == "/__test/dialog-requests" && request.method == "GET") {
        json::Ordered out = json::Ordered::array();
        for (const auto& r : dialogs_.requests()) {
            json::Ordered filters = json::Ordered::array();
            for (const auto& f : r.filters)
                filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
            out.push_back(
                {{"kind", kind_name(r.kind)},
                 {"title", r.title},
                 {"filters", filters},
                 {"startDir", r.start_dir ? json::Ordered(r.start_dir->string()) : json::Ordered(nullptr)},
                 {"suggestedName", r.suggested_name}});
        }
        return json_response(out);
    }
    // The recorded addresses come back as a JSON array of strings, in the order they were opened.
    if (path == "/__test/opened-urls" && request.method == "GET") return json_response(opener_.opened());
    if (path == "/__test/reset" && request.method == "POST") {
        // Reset forgets both the dialog state and the opened addresses in one request.
        dialogs_.clear();
        opener_.clear();
        return json_response(nullptr);
    }
    return text(404, "Not found");
}

}  // namespace tavrel::web
