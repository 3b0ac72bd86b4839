/*
 * Sends one HTTP request per call through a fresh libcurl easy handle. The header callback
 * collects the status text and headers, and the body callback appends the body up to a 16 MiB cap.
 * send() then turns curl's outcome into a result. Calls share no state beyond the global init done
 * in the constructor.
 */
#include "platform/linux/http_client.hpp"

#include <curl/curl.h>

#include <memory>

namespace tavrel::platform {
namespace {

// A response body larger than this is refused rather than held in memory.
constexpr std::size_t kMaxBody = 16u << 20;

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Collected {
    HttpResponse response;
    bool too_large = false;
};

// Returning less than n makes curl stop the transfer with a write error; too_large lets send
// report the size instead of that error. With kMaxBody at 16777216 bytes, any chunk that would go
// past it is refused whole.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* c = static_cast<Collected*>(user);
    size_t n = size * count;
    if (c->response.body.size() + n > kMaxBody) {
        c->too_large = true;
        return 0;  // aborts the transfer
    }
    c->response.body.insert(c->response.body.end(), data, data + n);
    return n;
}

// Header lines arrive ending in CRLF; trailing CR, LF, space and tab are cut, and only space and
// tab are cut at the front.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* c = static_cast<Collected*>(user);
    std::string line(data, size * count);
    // The status text is whatever follows the second space: "HTTP/1.1 404 Not Found\r\n" gives
    // "Not Found", and "HTTP/2 200\r\n" gives "".
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (100 Continue comes first): restart the header list.
        c->response.headers.clear();
        auto sp1 = line.find(' ');
        auto sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
        c->response.status_text = sp2 == std::string::npos ? "" : trim(line.substr(sp2 + 1));
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        c->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * count;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    // Idempotent and thread-safe in this libcurl version; done before any worker uses curl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

Result<HttpResponse> CurlHttpClient::send(const HttpRequest& request) {
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return make_error("HTTP request failed: could not create a transfer");
    Collected collected;
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const auto& [name, value] : request.headers) {
        std::string line = name + ": " + value;
        // When the append fails, the list built so far stays in headers and is freed. Because
        // append can return the same head, release comes before reset; otherwise reset would free
        // the list it has just been handed.
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (!next) return make_error("HTTP request failed: out of memory");
        headers.release();
        headers.reset(next);
    }
    // Zero-filled so that error[0] is 0 when curl writes no detailed message, and
    // curl_easy_strerror is used instead.
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    // Only http and https are allowed, and a 3xx answer is returned as the response rather than
    // followed.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
    // The method is sent verbatim; HEAD also needs NOBODY so that curl does not wait for a body.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (!request.body.empty()) {
        // The explicit size lets the body contain zero bytes. curl reads this buffer during
        // perform, and the request outlives that call.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &collected);

    CURLcode rc = curl_easy_perform(c);
    // Checked before rc, since the aborted write also makes curl_easy_perform fail.
    if (collected.too_large) return make_error("HTTP request failed: response larger than 16 MB");
    if (rc != CURLE_OK)
        return make_error(std::string("HTTP request failed: ") + (error[0] ? error : curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    collected.response.status = static_cast<int>(status);
    collected.response.url = request.url;
    return std::move(collected.response);
}

}  // namespace tavrel::platform
