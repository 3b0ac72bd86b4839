#pragma once
// Routes one request from the page to where it runs: synchronous commands to the serial
// command thread (in arrival order), asynchronous commands and shell services to the worker
// pool. Unknown command names are answered at once. The reply is called exactly once, on the
// thread that ran the request (or on the caller's thread for an immediate answer); a shell
// that must answer on its GUI thread hands it over itself.

#include <functional>
#include <string>

#include "app/command_table.hpp"
#include "shell/shell_services.hpp"
#include "shell/worker_pool.hpp"

namespace tavrel::shell {

using Reply = std::function<void(CommandOutcome)>;

// A request as the page sends it: {"cmd": name, "args": {...}}. Missing args mean {}.
struct PageRequest {
    std::string command;
    json::Value args;
};
Result<PageRequest> parse_page_request(std::string_view text);

class RequestRouter {
public:
    static constexpr std::size_t kWorkers = 4;

    RequestRouter(CommandEnv env, ShellServices services);

    void submit(std::string command, json::Value args, Reply reply);

private:
    CommandEnv env_;
    ShellServices services_;
    // Declared last: destroyed (joined) first, while env_ and services_ still exist.
    WorkerPool workers_{kWorkers};
    WorkerPool serial_{1};
};

}  // namespace tavrel::shell
