/*
 * Parses the page's JSON requests and routes them. Shell-service names and asynchronous commands
 * go to the worker pool, synchronous commands to the single-thread serial pool, and unknown names
 * are answered at once through dispatch.
 */
#include "shell/request_router.hpp"

namespace tavrel::shell {

Result<PageRequest> parse_page_request(std::string_view text) {
    auto parsed = json::parse_value(text);
    if (!parsed) return make_error("Invalid request: " + parsed.error());
    const json::Value& v = parsed.value();
    if (!v.is_object() || !v.contains("cmd") || !v["cmd"].is_string())
        return make_error("Invalid request: expected {\"cmd\": name, \"args\": {...}}");
    PageRequest request{v["cmd"].get<std::string>(), json::Value::object()};
    // Missing or null args stay an empty object; any other value, even a non-object, is passed on
    // unchanged.
    if (v.contains("args") && !v["args"].is_null()) request.args = v["args"];
    return request;
}

RequestRouter::RequestRouter(CommandEnv env, ShellServices services)
    : env_(std::move(env)), services_(services) {}

void RequestRouter::submit(std::string command, json::Value args, Reply reply) {
    // The service prefix is tested first, so service names are never looked up in the command
    // table.
    if (command.starts_with(kServicePrefix)) {
        // The task captures this, so the router must outlive its queued work; the pools are
        // members and are joined before env_ and services_ are destroyed.
        workers_.post([this, command = std::move(command), args = std::move(args), reply = std::move(reply)] {
            reply(call_shell_service(services_, command, args));
        });
        return;
    }
    const CommandSpec* entry = find_command(command);
    if (!entry) {
        reply(dispatch(command, args, env_));  // the not-found text comes from the dispatcher
        return;
    }
    // The serial pool has one thread, so synchronous commands run one at a time, in the order they
    // arrived.
    WorkerPool& pool = entry->mode == CommandMode::Sync ? serial_ : workers_;
    pool.post([this, command = std::move(command), args = std::move(args), reply = std::move(reply)] {
        reply(dispatch(command, args, env_));
    });
}

}  // namespace tavrel::shell
