#pragma once
// A small HTTP/1.1 server for loopback use only: it binds 127.0.0.1 and nothing else, serves
// one thread per connection, keeps connections alive, and hands each complete request to one
// handler function (which may block its connection's thread). Request heads over 64 KiB and
// bodies over 256 MiB are refused; chunked request bodies are not supported (411).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrel::web {

struct HttpRequest {
    std::string method;
    std::string target;                          // "/ipc?x=1"
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& lower_name) const;
    std::string path() const;  // target without query
};

struct HttpResponse {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::string body;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

class LoopbackHttpServer {
public:
    // Binds 127.0.0.1:port (0 picks a free port) or throws std::system_error.
    LoopbackHttpServer(HttpHandler handler, std::uint16_t port);
    // Stops accepting, closes every connection and joins every thread.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    // Starts the accept loop on its own thread and returns.
    void start();

private:
    struct Impl;
    void accept_loop();
    void serve(int fd);

    HttpHandler handler_;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
    std::thread acceptor_thread_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<std::pair<int, std::thread>> connections_;
};

const char* status_text(int status);

}  // namespace tavrel::web
