#include "app/tutorial_server.hpp"

#include <asio.hpp>

#include <atomic>
#include <cstdio>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "app/tutorial_protocol.hpp"
#include "platform/peer_identity.hpp"

namespace tavrel {
namespace {

using asio::ip::tcp;

void log_line(const std::string& text) {
    const std::string line = "[tutorial-server] " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

platform::Ipv4Endpoint to_platform(const tcp::endpoint& e) {
    platform::Ipv4Endpoint out;
    if (e.address().is_v4()) out.address = e.address().to_v4().to_bytes();
    out.port = e.port();
    return out;
}

// One accepted connection and the thread that serves it. The thread closes the socket when
// it is done; stop() may shut it down meanwhile to end a blocking read, so both go through
// `mutex`.
struct Connection {
    explicit Connection(tcp::socket s) : socket(std::move(s)) {}
    std::mutex mutex;
    tcp::socket socket;
    bool closed = false;
    std::atomic<bool> done{false};
    std::thread thread;
};

}  // namespace

struct TutorialServer::Impl {
    Impl(std::shared_ptr<TutorialBridge> b, platform::ScriptRunner& r, TutorialServerOptions o)
        : bridge(std::move(b)), runner(r), options(o) {}

    std::shared_ptr<TutorialBridge> bridge;
    platform::ScriptRunner& runner;
    TutorialServerOptions options;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::mutex mutex;  // guards connections and stopping
    std::list<Connection> connections;
    bool stopping = false;

    void accept_next();
    void start_connection(tcp::socket socket);
    void reap_finished_locked();
    void serve_connection(Connection& c);
    void serve_lines(tcp::socket& socket);
    std::string exchange(const std::string& script);
};

void TutorialServer::Impl::accept_next() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
        if (!acceptor.is_open()) return;
        // A failed accept (the peer gave up, no descriptors left) is ignored.
        if (!ec) start_connection(std::move(socket));
        accept_next();
    });
}

void TutorialServer::Impl::reap_finished_locked() {
    for (auto it = connections.begin(); it != connections.end();) {
        if (it->done.load()) {
            it->thread.join();
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
}

void TutorialServer::Impl::start_connection(tcp::socket socket) {
    std::lock_guard lock(mutex);
    reap_finished_locked();
    if (stopping) return;  // the socket closes as it goes out of scope
    Connection& c = connections.emplace_back(std::move(socket));
    c.thread = std::thread([this, &c] {
        serve_connection(c);
        {
            std::lock_guard socket_lock(c.mutex);
            asio::error_code ignored;
            c.socket.shutdown(tcp::socket::shutdown_both, ignored);
            c.socket.close(ignored);
            c.closed = true;
        }
        c.done = true;
    });
}

void TutorialServer::Impl::serve_connection(Connection& c) {
    asio::error_code local_ec, remote_ec;
    const auto local = c.socket.local_endpoint(local_ec);
    const auto remote = c.socket.remote_endpoint(remote_ec);
    if (local_ec || remote_ec || !platform::peer_is_same_user({to_platform(local), to_platform(remote)})) {
        log_line("Refused a connection from another user's program");
        return;
    }
    serve_lines(c.socket);
}

std::string TutorialServer::Impl::exchange(const std::string& script) {
    bridge->clear();
    runner.run_script(script);
    auto answer = bridge->wait_for_result(options.answer_timeout);
    return answer ? std::move(*answer) : std::string(tutorial::kTimeoutReply);
}

void TutorialServer::Impl::serve_lines(tcp::socket& socket) {
    auto send = [&socket](std::string text) {
        text += '\n';
        asio::error_code ignored;  // a failed write is not reported; asio retries interrupted ones
        asio::write(socket, asio::buffer(text), ignored);
    };

    char buffer[8192];
    // Answers, then reads and drops what the client still sends (up to another limit's
    // worth): closing with unread input would reset the connection and could destroy the
    // reply before the client reads it.
    auto refuse_long_line = [&] {
        log_line("Refused a request line over the size limit");
        send(std::string(tutorial::kLineTooLongReply));
        asio::error_code ec;
        socket.shutdown(tcp::socket::shutdown_send, ec);
        std::size_t dropped = 0;
        while (!ec && dropped <= options.max_line_bytes) dropped += socket.read_some(asio::buffer(buffer), ec);
    };

    std::string pending;
    std::size_t scanned = 0;  // bytes of `pending` known to hold no line feed
    bool first_line = true;
    for (;;) {
        std::size_t nl;
        while ((nl = pending.find('\n', scanned)) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            scanned = 0;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > options.max_line_bytes) return refuse_long_line();
            if (first_line && tutorial::is_http_request_line(line)) {
                // A browser: any web page could otherwise drive the application.
                log_line("Closed a connection that spoke HTTP");
                return;
            }
            first_line = false;
            if (!tutorial::is_valid_utf8(line)) return;

            auto action = tutorial::interpret_request_line(line);
            switch (action.kind) {
                case tutorial::LineAction::Kind::Skip:
                    break;
                case tutorial::LineAction::Kind::Reply:
                    send(std::move(action.text));
                    break;
                case tutorial::LineAction::Kind::Exchange:
                    send(exchange(action.text));
                    break;
            }
        }
        scanned = pending.size();
        // +1 for a carriage return that may still precede the line feed.
        if (pending.size() > options.max_line_bytes + 1) return refuse_long_line();
        asio::error_code ec;
        std::size_t n = socket.read_some(asio::buffer(buffer), ec);
        if (ec) return;  // end of input or a failed read
        pending.append(buffer, n);
    }
}

TutorialServer::TutorialServer(std::shared_ptr<TutorialBridge> bridge, platform::ScriptRunner& runner,
                               TutorialServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(bridge), runner, options)) {}

TutorialServer::~TutorialServer() {
    stop();
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
}

Result<std::uint16_t> TutorialServer::bind() {
    auto& acceptor = impl_->acceptor;
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), impl_->options.port);
    asio::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        asio::error_code ignored;
        acceptor.close(ignored);
        log_line("Failed to bind port " + std::to_string(impl_->options.port) + ": " + ec.message());
        return make_error(ec.message());
    }
    const auto port = acceptor.local_endpoint().port();
    log_line("Listening on 127.0.0.1:" + std::to_string(port));
    return port;
}

void TutorialServer::serve() {
    if (!impl_->acceptor.is_open()) return;
    impl_->accept_next();
    impl_->io.run();
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
}

void TutorialServer::stop() {
    impl_->io.stop();
    std::list<Connection> finishing;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        for (auto& c : impl_->connections) {
            std::lock_guard socket_lock(c.mutex);
            asio::error_code ignored;
            // Ends a blocking read; the connection's thread then closes the socket.
            if (!c.closed) c.socket.shutdown(tcp::socket::shutdown_both, ignored);
        }
        finishing.splice(finishing.end(), impl_->connections);
    }
    for (auto& c : finishing) c.thread.join();
}

void start_tutorial_server(AppContext&, std::shared_ptr<TutorialBridge> bridge, platform::ScriptRunner& runner) {
    std::thread([bridge = std::move(bridge), &runner] {
        TutorialServer server(bridge, runner);
        if (server.bind()) server.serve();
    }).detach();
}

}  // namespace tavrel
