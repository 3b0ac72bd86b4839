#pragma once
// Address checks for the two services the page may call outside the command table.
// Parsing is done by libcurl's URL parser, the same one that later fetches the address, so
// the check and the fetch cannot read an address differently.

#include <optional>
#include <string>

namespace tavrel::shell {

struct Origin {
    std::string scheme;  // lower case
    std::string host;    // lower case
    long port = 0;       // explicit or the scheme's default
};

// nullopt when `url` is not an absolute http or https address with a host.
std::optional<Origin> parse_http_origin(const std::string& url);

// The address in the form the client will fetch when it lies under `allowed_origin`
// (same scheme, host and port; any path, query and fragment), else nullopt.
std::optional<std::string> url_in_scope(const std::string& url, const std::string& allowed_origin);

// True for absolute addresses whose scheme the opener hands to the system: http, https (with
// a host), mailto and tel. Control characters and spaces make an address unusable.
bool opener_may_open(const std::string& url);

}  // namespace tavrel::shell
