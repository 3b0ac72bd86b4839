#pragma once
// A plain blocking HTTP client. It fetches whatever it is given: the allowed scope is checked
// by the caller (shell/http_service) before a request gets here.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace tavrel::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::vector<std::uint8_t> body;  // sent only when non-empty
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::milliseconds total_timeout{30000};
};

struct HttpResponse {
    int status = 0;
    std::string status_text;
    std::string url;  // the final address (redirects are not followed, so the requested one)
    HttpHeaders headers;
    std::vector<std::uint8_t> body;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Blocks the calling thread until the whole response is read. A response of any status
    // is a success; only transport failures are errors ("HTTP request failed: ...").
    virtual Result<HttpResponse> send(const HttpRequest& request) = 0;
};

}  // namespace tavrel::platform
