/*
 * Serves HTTP/1.1 on the loopback address with one thread per connection. accept_loop records each
 * descriptor and its thread in connections_. serve reads heads and Content-Length bodies, calls
 * handler_ and writes each response. connections_ and stopping_ are shared under mutex_: a
 * finished connection marks its descriptor -1 so the accept loop can join and remove it, and the
 * destructor shuts every socket down to unblock and join the threads.
 */
#include "web/http_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <charconv>

namespace tavrel::web {
namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 256u * 1024 * 1024;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Removes spaces and tabs at the front, and also CR at the back; an all-blank string gives "".
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Reads into `buffer` until it holds "\r\n\r\n"; false at end of input or on a too-long head.
bool read_head(int fd, std::string& buffer, std::size_t& head_end) {
    for (;;) {
        auto pos = buffer.find("\r\n\r\n");
        if (pos != std::string::npos) {
            head_end = pos + 4;
            return true;
        }
        // Leftover bytes from an earlier request are searched first without reading. The size is
        // checked before each read, so a head can grow one chunk past kMaxHead before it is
        // refused.
        if (buffer.size() > kMaxHead) return false;
        char chunk[8192];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

bool read_exact(int fd, std::string& buffer, std::size_t want) {
    while (buffer.size() < want) {
        char chunk[65536];
        // Asks for no more than the bytes still missing, so the next request's bytes stay on the
        // socket.
        ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, want - buffer.size()), 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

bool write_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a closed peer give an error instead of raising SIGPIPE.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool parse_head(const std::string& head, HttpRequest& out) {
    auto line_end = head.find("\r\n");
    std::string request_line = head.substr(0, line_end);
    auto sp1 = request_line.find(' ');
    // The target lies between the first and last space, so "GET /a?b HTTP/1.1" gives method "GET"
    // and target "/a?b"; a line with only one space is refused.
    auto sp2 = request_line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    out.method = request_line.substr(0, sp1);
    out.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    if (request_line.compare(sp2 + 1, 7, "HTTP/1.") != 0 || out.target.empty() || out.target[0] != '/')
        return false;
    std::size_t pos = line_end + 2;
    while (pos < head.size()) {
        auto end = head.find("\r\n", pos);
        if (end == std::string::npos || end == pos) break;
        std::string line = head.substr(pos, end - pos);
        auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        std::string name = lower(line.substr(0, colon));
        // Names are stored lower-cased, so callers of header() pass lower-case names, and a
        // repeated header is joined with ", ".
        if (out.headers.contains(name))
            out.headers[name] += ", " + trim(line.substr(colon + 1));
        else
            out.headers[name] = trim(line.substr(colon + 1));
        pos = end + 2;
    }
    return true;
}

std::string render(const HttpResponse& r, bool keep_alive, bool head_only) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + status_text(r.status) + "\r\n";
    out += "Content-Type: " + r.content_type + "\r\n";
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return head_only ? out : out + r.body;
}

}  // namespace

std::string HttpRequest::header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
}

// Drops the query, so "/a?b=1" gives "/a", and a target without '?' is returned whole.
std::string HttpRequest::path() const { return target.substr(0, target.find('?')); }

const char* status_text(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 500:
            return "Internal Server Error";
        default:
            return "Unknown";
    }
}

struct LoopbackHttpServer::Impl {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
};

LoopbackHttpServer::LoopbackHttpServer(HttpHandler handler, std::uint16_t port)
    : handler_(std::move(handler)), impl_(std::make_unique<Impl>()) {
    asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    // Binding to port 0 lets the system choose a free port, which is read back here.
    port_ = impl_->acceptor.local_endpoint().port();
}

LoopbackHttpServer::~LoopbackHttpServer() {
    std::vector<std::pair<int, std::thread>> connections;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // shutdown() wakes the threads blocked in accept() and recv().
        ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
        for (auto& [fd, thread] : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    // The acceptor thread is joined first, so no connection can be added once the list is taken.
    if (acceptor_thread_.joinable()) acceptor_thread_.join();
    {
        std::lock_guard lock(mutex_);
        // The threads are joined outside the lock, because each serve thread takes mutex_ as its
        // last step and would otherwise wait forever.
        connections.swap(connections_);
    }
    for (auto& [fd, thread] : connections) {
        if (thread.joinable()) thread.join();
    }
}

void LoopbackHttpServer::start() {
    acceptor_thread_ = std::thread([this] { accept_loop(); });
}

void LoopbackHttpServer::accept_loop() {
    for (;;) {
        asio::error_code ec;
        asio::ip::tcp::socket socket(impl_->io);
        impl_->acceptor.accept(socket, ec);
        std::lock_guard lock(mutex_);
        // After the destructor's shutdown, accept fails and stopping_ ends the loop; a socket
        // accepted at that moment is closed with its object.
        if (stopping_) return;
        if (ec) continue;  // a failed accept only loses that connection
        // Join connections that have ended (their thread is about to return).
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (it->first != -1) {
                ++it;
                continue;
            }
            // The serve thread set -1 while holding mutex_, and this loop now holds it, so that
            // thread has only to return and the join ends promptly.
            it->second.join();
            it = connections_.erase(it);
        }
        // release hands ownership of the descriptor to serve, which closes it.
        int fd = socket.release();
        connections_.emplace_back(fd, std::thread([this, fd] { serve(fd); }));
    }
}

void LoopbackHttpServer::serve(int fd) {
    std::string buffer;
    for (;;) {
        std::size_t head_end = 0;
        if (!read_head(fd, buffer, head_end)) break;
        HttpRequest request;
        HttpResponse response;
        // keep is set false by an error response, which is sent without reading any body and then
        // ends the connection.
        bool keep = true;
        std::size_t body_length = 0;
        if (!parse_head(buffer.substr(0, head_end), request)) {
            response = {400, "text/plain; charset=utf-8", "Malformed request"};
            keep = false;
        } else if (!request.header("transfer-encoding").empty()) {
            response = {411, "text/plain; charset=utf-8", "Send a Content-Length"};
            keep = false;
        } else {
            std::string length = request.header("content-length");
            if (!length.empty()) {
                // The length must be all digits and fit in size_t: "12" passes, "12x" or "-1"
                // gives 400, and anything over kMaxBody gives 413.
                auto [p, err] = std::from_chars(length.data(), length.data() + length.size(), body_length);
                if (err != std::errc() || p != length.data() + length.size()) {
                    response = {400, "text/plain; charset=utf-8", "Bad Content-Length"};
                    keep = false;
                } else if (body_length > kMaxBody) {
                    response = {413, "text/plain; charset=utf-8", "Request body too large"};
                    keep = false;
                }
            }
        }
        if (keep) {
            if (!read_exact(fd, buffer, head_end + body_length)) break;
            request.body = buffer.substr(head_end, body_length);
            // Bytes past this body stay in buffer as the start of the next request on this
            // connection.
            buffer.erase(0, head_end + body_length);
            try {
                response = handler_(request);
            } catch (const std::exception& e) {
                response = {500, "text/plain; charset=utf-8", e.what()};
            }
            // The connection stays open unless the client asked for "close".
            keep = lower(request.header("connection")) != "close";
        }
        // A HEAD response sends only the head, still carrying the Content-Length of the body the
        // handler built.
        if (!write_all(fd, render(response, keep, request.method == "HEAD")) || !keep) break;
    }
    // The descriptor is closed and marked under one lock, so a new connection reusing its number
    // cannot be added in between, and matching the thread id picks this connection's own entry.
    std::lock_guard lock(mutex_);
    ::close(fd);
    // Leave the thread object for the destructor to join; mark the descriptor spent.
    for (auto& c : connections_)
        if (c.first == fd && c.second.get_id() == std::this_thread::get_id()) c.first = -1;
}

}  // namespace tavrel::web
