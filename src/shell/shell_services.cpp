/*
 * Carries out the page's "plugin:" calls. call_shell_service splits the name and hands the command
 * to OpenerService or HttpService, whose call methods wrap the work in guarded so that argument
 * and library exceptions come back as failed outcomes. The HTTP service works in steps that share
 * one id map under mutex_: fetch checks a request, stores it and returns its id. fetch_send
 * removes and sends that request, then stores the response under a new id. fetch_read_body removes
 * the response and returns its body, and the cancel commands drop either kind of entry.
 */
#include "shell/shell_services.hpp"

#include "app/command_args.hpp"
#include "shell/url_scope.hpp"

namespace tavrel::shell {
namespace {

// Unread requests and bodies beyond this many mean the page forgot to read or cancel them.
constexpr std::size_t kMaxEntries = 64;

CommandOutcome not_allowed(std::string_view name) {
    return CommandOutcome::failure("Command " + std::string(name) + " not allowed");
}

// Each header becomes a two-element [name, value] array in the client's order, and repeated names
// stay as separate pairs.
json::Ordered headers_json(const platform::HttpHeaders& headers) {
    json::Ordered out = json::Ordered::array();
    for (const auto& [n, v] : headers) out.push_back({n, v});
    return out;
}

// Builds the name the page used for error messages, e.g. ("http", "fetch") gives
// "plugin:http|fetch".
std::string full_name(std::string_view service, std::string_view command) {
    return std::string(kServicePrefix) + std::string(service) + "|" + std::string(command);
}

// Accepts null (no headers), an object of string values, or an array of two-string arrays. Any
// other shape throws ArgumentError, which guarded turns into the call's error. The same happens
// for a colon in a name, which would move where the header splits, or for CR or LF in a name or
// value.
platform::HttpHeaders decode_headers(const json::Value& v, const std::string& command) {
    platform::HttpHeaders out;
    auto bad = [&] {
        throw ArgumentError{"invalid args `clientConfig` for command `" + command +
                            "`: headers must be [[name, value], ...] or an object of strings"};
    };
    if (v.is_null()) return out;
    if (v.is_object()) {
        for (const auto& [k, val] : v.items()) {
            if (!val.is_string()) bad();
            out.emplace_back(k, val.get<std::string>());
        }
    } else if (v.is_array()) {
        for (const auto& pair : v) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) bad();
            out.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
    } else {
        bad();
    }
    for (const auto& [n, val] : out)  // a line break would smuggle in another header
        if (n.find_first_of("\r\n:") != std::string::npos || val.find_first_of("\r\n") != std::string::npos)
            bad();
    return out;
}

// A string is sent as its bytes unchanged, while an array must hold only integers from 0 to 255.
std::vector<std::uint8_t> decode_body(const json::Value& v, const std::string& command) {
    if (v.is_null()) return {};
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        return {s.begin(), s.end()};
    }
    std::vector<std::uint8_t> out;
    if (v.is_array()) {
        for (const auto& b : v) {
            // The loop stops at the first element that is not a byte, and the size check below
            // catches that: [1, 300] leaves one byte against two elements and throws. An empty
            // array gives an empty body.
            if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) break;
            out.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
        }
        if (out.size() == v.size()) return out;
    }
    throw ArgumentError{"invalid args `clientConfig` for command `" + command +
                        "`: data must be null, a string or an array of bytes"};
}

// An id beyond 32 bits becomes 0, which store never hands out, so the lookup that follows fails
// like any unknown id.
std::uint32_t decode_rid(const json::Value& args, std::string_view command) {
    auto rid = decode_arg<std::uint64_t>(args, command, "rid");
    return rid > 0xffffffffu ? 0 : static_cast<std::uint32_t>(rid);
}

// Bad arguments and escaped library exceptions become the call's error, as in dispatch().
template <class F>
CommandOutcome guarded(F&& run) {
    try {
        return run();
    } catch (const ArgumentError& e) {
        return CommandOutcome::failure(e.message);
    } catch (const std::exception& e) {
        return CommandOutcome::failure(e.what());
    }
}

}  // namespace

CommandOutcome OpenerService::call(std::string_view command, const json::Value& args) {
    return guarded([&] { return open_url(command, args); });
}

CommandOutcome OpenerService::open_url(std::string_view command, const json::Value& args) {
    const std::string name = full_name("opener", command);
    if (command != "open_url") return not_allowed(name);
    auto url = decode_arg<std::string>(args, name, "url");
    // Choosing the program that opens the address is not offered to the page.
    if (args.is_object() && args.contains("with") && !args["with"].is_null())
        return CommandOutcome::failure("Opening with a chosen program is not allowed");
    if (!opener_may_open(url))
        return CommandOutcome::failure("Opening " + url +
                                       " is not allowed: only http, https, mailto and tel addresses open");
    return to_outcome(opener_.open_url(url));
}

// Both cancel commands go to drop, which removes an entry of either kind, so each one can cancel
// an unsent request or an unread body.
CommandOutcome HttpService::call(std::string_view command, const json::Value& args) {
    return guarded([&] {
        if (command == "fetch") return fetch(args);
        if (command == "fetch_send") return send(args);
        if (command == "fetch_read_body") return read_body(args);
        if (command == "fetch_cancel" || command == "fetch_cancel_body") return drop(args, command);
        return not_allowed(full_name("http", command));
    });
}

// Returns 0 when kMaxEntries entries are already held, and callers treat 0 as failure. Ids count
// up from 1 and skip 0 when the counter wraps.
std::uint32_t HttpService::store(Entry entry) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxEntries) return 0;
    std::uint32_t rid = next_rid_++;
    if (next_rid_ == 0) next_rid_ = 1;
    entries_.emplace(rid, std::move(entry));
    return rid;
}

// Every check runs before store, so a refused request leaves nothing in the map.
CommandOutcome HttpService::fetch(const json::Value& args) {
    const std::string name = full_name("http", "fetch");
    const json::Value& config = args_detail::member(args, name, "clientConfig");
    if (!config.is_object())
        return CommandOutcome::failure("invalid args `clientConfig` for command `" + name +
                                       "`: expected an object");
    platform::HttpRequest request;
    request.url = decode_arg<std::string>(config, name, "url");
    if (config.contains("method")) request.method = decode_arg<std::string>(config, name, "method");
    // The method is upper-cased before the letters-only check, so "post" becomes "POST", while
    // "GET " or "M-SEARCH" is refused.
    for (char& c : request.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (request.method.empty() ||
        request.method.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
        return CommandOutcome::failure("invalid args `clientConfig` for command `" + name + "`: bad method");
    if (config.contains("headers")) request.headers = decode_headers(config["headers"], name);
    if (config.contains("data")) request.body = decode_body(config["data"], name);
    // A connectTimeout that is not an unsigned number is ignored rather than refused. Larger
    // values are capped at 60000 ms, so 90000 gives 60 seconds.
    if (config.contains("connectTimeout") && config["connectTimeout"].is_number_unsigned())
        request.connect_timeout = std::chrono::milliseconds(
            std::min<std::uint64_t>(config["connectTimeout"].get<std::uint64_t>(), 60000));

    auto scoped = url_in_scope(request.url, allowed_origin_);
    if (!scoped)
        return CommandOutcome::failure("Request to " + request.url + " not allowed: only addresses under " +
                                       allowed_origin_ + " may be fetched");
    // The client gets the address as url_in_scope rendered it, from the same parse that passed the
    // origin check.
    request.url = *scoped;
    std::uint32_t rid = store(std::move(request));
    if (!rid) return CommandOutcome::failure("Too many HTTP requests left unread");
    return CommandOutcome::success(rid);
}

// The request leaves the map under the lock before it is sent, so a second fetch_send with the
// same id fails. The network wait holds no lock, so other calls can proceed meanwhile. After a
// failed send the request is gone, and retrying needs a new fetch.
CommandOutcome HttpService::send(const json::Value& args) {
    std::uint32_t rid = decode_rid(args, full_name("http", "fetch_send"));
    platform::HttpRequest request;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(rid);
        if (it == entries_.end() || !std::holds_alternative<platform::HttpRequest>(it->second))
            return CommandOutcome::failure("No HTTP request with id " + std::to_string(rid));
        request = std::move(std::get<platform::HttpRequest>(it->second));
        entries_.erase(it);
    }
    auto response = client_.send(request);
    if (!response) return CommandOutcome::failure(response.error());
    json::Ordered out;
    out["status"] = response->status;
    out["statusText"] = response->status_text;
    out["url"] = response->url;
    out["headers"] = headers_json(response->headers);
    // The response, body included, is stored under a new id for fetch_read_body. If the map is
    // full, the call fails even though the request was sent.
    std::uint32_t body_rid = store(std::move(response.value()));
    if (!body_rid) return CommandOutcome::failure("Too many HTTP requests left unread");
    out["rid"] = body_rid;
    return CommandOutcome::success(std::move(out));
}

// The entry is erased once read, so each body can be read only once. An id still holding an unsent
// request fails here as well.
CommandOutcome HttpService::read_body(const json::Value& args) {
    std::uint32_t rid = decode_rid(args, full_name("http", "fetch_read_body"));
    std::lock_guard lock(mutex_);
    auto it = entries_.find(rid);
    if (it == entries_.end() || !std::holds_alternative<platform::HttpResponse>(it->second))
        return CommandOutcome::failure("No HTTP response with id " + std::to_string(rid));
    json::Ordered out = std::get<platform::HttpResponse>(it->second).body;
    entries_.erase(it);
    return CommandOutcome::success(std::move(out));
}

// Erasing an unknown id or 0 does nothing, so cancelling twice still succeeds.
CommandOutcome HttpService::drop(const json::Value& args, std::string_view command) {
    std::uint32_t rid = decode_rid(args, full_name("http", command));
    std::lock_guard lock(mutex_);
    entries_.erase(rid);
    return CommandOutcome::success(nullptr);
}

// Expects name to begin with kServicePrefix. The rest splits at the first '|', so
// "plugin:http|fetch_send" gives service "http" and command "fetch_send", and a name with no '|'
// is refused.
CommandOutcome call_shell_service(ShellServices& services, std::string_view name, const json::Value& args) {
    // name is "plugin:<service>|<command>"
    std::string_view rest = name.substr(kServicePrefix.size());
    auto bar = rest.find('|');
    if (bar == std::string_view::npos) return not_allowed(name);
    std::string_view service = rest.substr(0, bar);
    std::string_view command = rest.substr(bar + 1);
    if (service == "opener") return services.opener.call(command, args);
    if (service == "http") return services.http.call(command, args);
    return not_allowed(name);
}

}  // namespace tavrel::shell
