#pragma once
// The shell services the page may call outside the command table, by names of the form
// "plugin:<service>|<command>":
//   plugin:opener|open_url        {url, with}        -> null
//   plugin:http|fetch             {clientConfig}     -> rid (integer)
//   plugin:http|fetch_send        {rid}              -> {status, statusText, url, headers, rid}
//   plugin:http|fetch_read_body   {rid}              -> array of byte values
//   plugin:http|fetch_cancel      {rid}              -> null
//   plugin:http|fetch_cancel_body {rid}              -> null
// clientConfig: {method?: string, url: string, headers?: [[name, value], ...] or {name: value},
// data?: null | string | [bytes], connectTimeout?: milliseconds}; headers in results are
// [[name, value], ...]. Every other "plugin:" name is refused with "Command NAME not allowed".
// Each call blocks its thread for at most the client's timeouts; the router runs them on
// the worker pool.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include "app/command_table.hpp"
#include "platform/http_client.hpp"
#include "platform/opener.hpp"

namespace tavrel::shell {

inline constexpr std::string_view kServicePrefix = "plugin:";

// Opens http, https, mailto and tel addresses with the system handler; refuses the rest.
class OpenerService {
public:
    explicit OpenerService(platform::Opener& opener) : opener_(opener) {}
    CommandOutcome call(std::string_view command, const json::Value& args);

private:
    CommandOutcome open_url(std::string_view command, const json::Value& args);
    platform::Opener& opener_;
};

// HTTP requests limited to one origin (the product web site); other addresses are refused
// before anything is sent. Requests and unread bodies are kept by id until used or cancelled.
class HttpService {
public:
    HttpService(platform::HttpClient& client, std::string allowed_origin)
        : client_(client), allowed_origin_(std::move(allowed_origin)) {}
    CommandOutcome call(std::string_view command, const json::Value& args);

private:
    using Entry = std::variant<platform::HttpRequest, platform::HttpResponse>;
    CommandOutcome fetch(const json::Value& args);
    CommandOutcome send(const json::Value& args);
    CommandOutcome read_body(const json::Value& args);
    CommandOutcome drop(const json::Value& args, std::string_view command);
    std::uint32_t store(Entry entry);

    platform::HttpClient& client_;
    std::string allowed_origin_;
    std::mutex mutex_;
    std::uint32_t next_rid_ = 1;
    std::map<std::uint32_t, Entry> entries_;
};

struct ShellServices {
    OpenerService& opener;
    HttpService& http;
};

// Runs a "plugin:..." request on the calling thread.
CommandOutcome call_shell_service(ShellServices& services, std::string_view name, const json::Value& args);

}  // namespace tavrel::shell
