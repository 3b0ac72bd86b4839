/*
 * Checks addresses with libcurl's URL API. parse rejects empty addresses and control characters
 * before curl sees them. parse_http_origin reduces an http or https address to its lower-cased
 * scheme, host and port. url_in_scope compares that origin with the allowed one and returns curl's
 * rendering of the address.
 */
#include "shell/url_scope.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>

namespace tavrel::shell {
namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// curl_url_get allocates the text, which is copied and then freed with curl_free; an absent part
// gives nullopt.
std::optional<std::string> part(CURLU* u, CURLUPart which, unsigned flags = 0) {
    char* out = nullptr;
    if (curl_url_get(u, which, &out, flags) != CURLUE_OK || !out) return std::nullopt;
    std::string s(out);
    curl_free(out);
    return s;
}

bool has_control_or_space(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

UrlHandle parse(const std::string& url) {
    if (url.empty() || has_control_or_space(url)) return nullptr;
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return nullptr;
    return u;
}

}  // namespace

std::optional<Origin> parse_http_origin(const std::string& url) {
    auto u = parse(url);
    if (!u) return std::nullopt;
    auto scheme = part(u.get(), CURLUPART_SCHEME);
    auto host = part(u.get(), CURLUPART_HOST);
    auto port = part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port || host->empty()) return std::nullopt;
    Origin o{lower(*scheme), lower(*host), 0};
    if (o.scheme != "http" && o.scheme != "https") return std::nullopt;
    try {
        o.port = std::stol(*port);
    } catch (...) {
        return std::nullopt;
    }
    return o;
}

std::optional<std::string> url_in_scope(const std::string& url, const std::string& allowed_origin) {
    auto want = parse_http_origin(allowed_origin);
    auto u = parse(url);
    if (!want || !u) return std::nullopt;
    // Credentials in the address would be sent to the site; nothing of ours needs them.
    if (part(u.get(), CURLUPART_USER) || part(u.get(), CURLUPART_PASSWORD)) return std::nullopt;
    auto got = parse_http_origin(url);
    if (!got || got->scheme != want->scheme || got->host != want->host || got->port != want->port)
        return std::nullopt;
    return part(u.get(), CURLUPART_URL);
}

bool opener_may_open(const std::string& url) {
    if (url.empty() || has_control_or_space(url)) return false;
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = lower(url.substr(0, colon));
    if (scheme == "http" || scheme == "https") return parse_http_origin(url).has_value();
    // mailto and tel need something after the colon, so "tel:" is refused and "tel:123" is
    // allowed.
    return (scheme == "mailto" || scheme == "tel") && colon + 1 < url.size();
}

}  // namespace tavrel::shell
