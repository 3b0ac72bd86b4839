#pragma once
// HttpClient on libcurl (portable; a Windows port may use it as well or WinHTTP).

#include "platform/http_client.hpp"

namespace tavrel::platform {

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient();
    // Redirects are not followed: the caller checked the scope of this address only.
    Result<HttpResponse> send(const HttpRequest& request) override;
};

}  // namespace tavrel::platform
