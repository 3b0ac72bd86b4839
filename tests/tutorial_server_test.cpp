/*
 * Runs the tutorial server on a loopback port and talks to it line by line, checking each reply.
 * RunningServer binds to a port the system chooses, serves on its own listener thread, and stops
 * and joins that thread when the test ends. FakePage stands in for the web view: it records every
 * script the server asks it to run and answers on a new thread through the tutorial_bridge_result
 * command. It shares the bridge the server waits on, so replies come back asynchronously. The
 * tests cover request kinds, parse errors, pipelining, concurrent clients, timeouts, HTTP probes,
 * line limits, UTF-8, early disconnects, other users and a taken port.
 */
#include "app/tutorial_server.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/command_table.hpp"
#include "model/strict_json.hpp"
#include "platform/queued_file_dialogs.hpp"
#include "tutorial_test_client.hpp"

using namespace tavrel;
using test::LineClient;

namespace {

// Stands in for the page: "runs" each script on a thread of its own, the way the web view
// runs it later on its own thread, and answers through the real tutorial_bridge_result
// command. `answer` decides what the page reports; nullopt never reports.
class FakePage : public platform::ScriptRunner {
public:
    // The bridge is the same one the server holds, so a delivered result reaches the exchange the
    // server is waiting on.
    explicit FakePage(std::shared_ptr<TutorialBridge> bridge) : bridge_(std::move(bridge)) {}
    // Every answering thread is joined before the page goes away, so no thread touches a destroyed
    // page or bridge.
    ~FakePage() override {
        for (auto& t : threads_) t.join();
    }

    // Each script thread calls answer, so tests replace it before sending any request. By default
    // every script reports the JSON text null.
    std::function<std::optional<std::string>(const std::string& script)> answer = [](const std::string&) {
        return std::optional<std::string>("null");
    };

    // The script is recorded under the lock. The answer comes from a new thread, so the server's
    // thread is never the one delivering its own result.
    void run_script(std::string script) override {
        std::lock_guard lock(mutex_);
        scripts_.push_back(script);
        threads_.emplace_back([this, script] {
            if (auto data = answer(script)) deliver(*data);
        });
    }

    // The app context points at a data path that does not exist; only the shared bridge carries
    // the result. Tests also call this directly to inject a late answer.
    void deliver(const std::string& data) {
        platform::QueuedFileDialogs dialogs;
        AppContext app{"/nonexistent-tavrel-data", dialogs};
        CommandEnv env{app, bridge_};
        json::Value args = json::Value::object();
        args["data"] = data;
        auto out = dispatch("tutorial_bridge_result", args, env);
        EXPECT_TRUE(out.ok) << out.error;
    }

    std::vector<std::string> scripts() {
        std::lock_guard lock(mutex_);
        return scripts_;
    }

private:
    std::shared_ptr<TutorialBridge> bridge_;
    std::mutex mutex_;
    std::vector<std::string> scripts_;
    std::vector<std::thread> threads_;
};

// A server on a port of the system's choosing, served on its own listener thread.
struct RunningServer {
    // The members are built in declaration order, bridge before page before server, because each
    // takes the one before it. If bind fails the port stays 0, and the listener thread still
    // starts.
    explicit RunningServer(TutorialServerOptions options = {.port = 0})
        : bridge(std::make_shared<TutorialBridge>()), page(bridge), server(bridge, page, options) {
        auto bound = server.bind();
        EXPECT_TRUE(bound.ok());
        port = bound.ok() ? bound.value() : 0;
        listener = std::thread([this] { server.serve(); });
    }
    // stop has to come before join, otherwise serve would not return and the destructor would wait
    // forever.
    ~RunningServer() {
        server.stop();
        listener.join();
    }

    std::shared_ptr<TutorialBridge> bridge;
    FakePage page;
    TutorialServer server;
    std::uint16_t port = 0;
    std::thread listener;
};

bool contains(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

}  // namespace

// Every case uses one connection, so each reply must match its line in order, and an error reply
// leaves the connection open. A non-string type, or a line that is not an object, gives an empty
// name after "unknown: ". A non-string js counts as empty.
TEST(TutorialServer, AnswersEachRequestKindOnOneConnection) {
    RunningServer s;
    s.page.answer = [](const std::string& script) -> std::optional<std::string> {
        if (contains(script, "return 1+1")) return "2";
        if (contains(script, "document.querySelector")) return R"({"x":1,"y":2,"width":3,"height":4})";
        if (contains(script, R"("get_stamps", {})")) return "[]";
        return "null";
    };
    struct Case {
        const char* line;
        const char* reply;
    } cases[] = {
        {R"({"type":"ping"})", R"({"ok":true})"},
        {"{\"type\":\"ping\"}\r", R"({"ok":true})"},
        {R"({"type":"eval","js":"return 1+1"})", "2"},
        {R"({"type":"query","selector":"[data-testid=\"open-pdf\"]"})",
         R"({"x":1,"y":2,"width":3,"height":4})"},
        {R"({"type":"invoke","command":"get_stamps"})", "[]"},
        {R"({"type":"eval","js":""})", R"({"error":"empty js"})"},
        {R"({"type":"eval","js":5})", R"({"error":"empty js"})"},
        {R"({"type":"query"})", R"({"error":"empty selector"})"},
        {R"({"type":"Ping"})", R"({"error":"unknown: Ping"})"},
        {R"({"type":5})", R"({"error":"unknown: "})"},
        {R"([{"type":"ping"}])", R"({"error":"unknown: "})"},
        // The type text is written as a proper JSON string, quotes and control bytes escaped.
        {R"({"type":"say \"hi\"\u0001"})", R"({"error":"unknown: say \"hi\"\u0001"})"},
    };
    LineClient client(s.port);
    ASSERT_TRUE(client.connected());
    for (const auto& c : cases) {
        ASSERT_TRUE(client.send(std::string(c.line) + "\n"));
        EXPECT_EQ(client.read_line(), c.reply) << c.line;
    }
}

// Each bad line gets exactly one reply: an object whose only key is "error", starting with "parse:
// ". The closing ping shows that the connection is still served afterwards.
TEST(TutorialServer, ParseErrorsAreValidJsonAndTheConnectionGoesOn) {
    RunningServer s;
    LineClient client(s.port);
    // Deep nesting is refused before anything recurses over it: a mebibyte of "[", and
    // arguments that would otherwise be written back out level by level.
    const std::string deep(1u << 20, '[');
    const std::string deep_args = R"({"type":"invoke","command":"get_stamps","args":)" +
                                  std::string(300, '[') + std::string(300, ']') + "}";
    // A number beyond double range took the whole application down (an uncaught exception).
    const std::string huge_number = R"({"type":"eval","js":16904e0909})";
    for (const std::string& bad :
         {std::string("not json"), std::string(R"({"type":"ping")"), deep, deep_args, huge_number}) {
        ASSERT_TRUE(client.send(bad + "\n"));
        auto reply = client.read_line();
        ASSERT_TRUE(reply) << bad.substr(0, 40);
        auto parsed = json::parse_value(*reply);
        ASSERT_TRUE(parsed.ok()) << *reply;
        EXPECT_EQ(parsed.value().size(), 1u);
        EXPECT_EQ(parsed.value()["error"].get<std::string>().rfind("parse: ", 0), 0u) << *reply;
    }
    ASSERT_TRUE(client.send("{\"type\":\"ping\"}\n"));
    EXPECT_EQ(client.read_line(), R"({"ok":true})");
}

// Whitespace-only lines get no reply. The three pipelined requests are answered in order, and only
// the two eval lines reach the page.
TEST(TutorialServer, SkipsBlankLinesAndAnswersPipelinedLinesInOrder) {
    RunningServer s;
    s.page.answer = [](const std::string& script) -> std::optional<std::string> {
        return contains(script, "return 'a'") ? "\"a\"" : "\"b\"";
    };
    LineClient client(s.port);
    ASSERT_TRUE(
        client.send("   \n\t\r\n{\"type\":\"eval\",\"js\":\"return 'a'\"}\n{\"type\":\"ping\"}\n"
                    "{\"type\":\"eval\",\"js\":\"return 'b'\"}\n"));
    EXPECT_EQ(client.read_line(), "\"a\"");
    EXPECT_EQ(client.read_line(), R"({"ok":true})");
    EXPECT_EQ(client.read_line(), "\"b\"");
    EXPECT_EQ(s.page.scripts().size(), 2u);
}

// b is answered before a's reply is read, so one client's pending reply does not hold up another.
TEST(TutorialServer, ServesSeveralClientsAtOnce) {
    RunningServer s;
    LineClient a(s.port), b(s.port);
    ASSERT_TRUE(a.send("{\"type\":\"ping\"}\n"));
    ASSERT_TRUE(b.send("{\"type\":\"ping\"}\n"));
    EXPECT_EQ(b.read_line(), R"({"ok":true})");
    EXPECT_EQ(a.read_line(), R"({"ok":true})");
}

TEST(TutorialServer, TimesOutWhenThePageNeverAnswersAndDropsTheLateAnswer) {
    // The 200 ms timeout keeps the test short.
    RunningServer s({.port = 0, .answer_timeout = std::chrono::milliseconds(200)});
    s.page.answer = [](const std::string& script) -> std::optional<std::string> {
        if (contains(script, "never")) return std::nullopt;
        return "\"fresh\"";
    };
    LineClient client(s.port);
    ASSERT_TRUE(client.send("{\"type\":\"eval\",\"js\":\"return never\"}\n"));
    EXPECT_EQ(client.read_line(), R"({"error":"timeout"})");
    // The stale answer arrives after the timeout; the next exchange must not take it.
    s.page.deliver("\"stale\"");
    // The stale delivery was dropped, so this eval gets the page's own "fresh" answer instead of
    // the earlier one.
    ASSERT_TRUE(client.send("{\"type\":\"eval\",\"js\":\"return 1\"}\n"));
    EXPECT_EQ(client.read_line(), "\"fresh\"");
}

// The server hangs up without any reply and runs no script from the request body.
TEST(TutorialServer, ClosesAtOnceOnAnHttpRequestAndKeepsServing) {
    RunningServer s;
    {
        // What a web page's fetch("http://127.0.0.1:9876", {method: "POST", body}) sends.
        LineClient browser(s.port);
        ASSERT_TRUE(
            browser.send("POST / HTTP/1.1\r\nHost: 127.0.0.1:9876\r\nContent-Type: text/plain\r\n"
                         "Content-Length: 46\r\n\r\n{\"type\":\"eval\",\"js\":\"return document.title\"}\n"));
        EXPECT_TRUE(browser.closed_without_reply());
    }
    EXPECT_TRUE(s.page.scripts().empty());
    LineClient next(s.port);
    ASSERT_TRUE(next.send("{\"type\":\"ping\"}\n"));
    EXPECT_EQ(next.read_line(), R"({"ok":true})");
}

TEST(TutorialServer, RefusesLinesOverOneMebibyteAndKeepsServing) {
    RunningServer s;
    const std::size_t limit = 1u << 20;
    {
        // Exactly at the limit: still a request.
        LineClient client(s.port);
        std::string line = R"({"type":"ping"})";
        // Padding with spaces makes the line exactly limit bytes before the line feed.
        line.resize(limit, ' ');
        ASSERT_TRUE(client.send(line + "\n"));
        EXPECT_EQ(client.read_line(), R"({"ok":true})");
    }
    {
        // Over the limit without a line feed: refused as soon as the limit is passed.
        LineClient client(s.port);
        std::string line(limit + 16, ' ');
        // With no line feed, only the size can end the read. The server sends one error reply and
        // then closes.
        client.send(line);
        EXPECT_EQ(client.read_line(), R"({"error":"line too long"})");
        EXPECT_TRUE(client.closed_without_reply());
    }
    LineClient next(s.port);
    ASSERT_TRUE(next.send("{\"type\":\"ping\"}\n"));
    EXPECT_EQ(next.read_line(), R"({"ok":true})");
}

// The first ping is answered. The non-UTF-8 line then closes the connection without a reply, so
// the third line is never answered, and a new connection is still served.
TEST(TutorialServer, EndsTheConnectionOnALineThatIsNotUtf8) {
    RunningServer s;
    {
        LineClient client(s.port);
        ASSERT_TRUE(client.send("{\"type\":\"ping\"}\n{\"type\":\"\xff\"}\n{\"type\":\"ping\"}\n"));
        EXPECT_EQ(client.read_line(), R"({"ok":true})");
        EXPECT_TRUE(client.closed_without_reply());
    }
    LineClient next(s.port);
    ASSERT_TRUE(next.send("{\"type\":\"ping\"}\n"));
    EXPECT_EQ(next.read_line(), R"({"ok":true})");
}

// The server has to write its timeout reply to a socket the client has already closed. The ping on
// a new connection shows that the server kept running.
TEST(TutorialServer, SurvivesAClientThatLeavesBeforeItsReply) {
    RunningServer s({.port = 0, .answer_timeout = std::chrono::milliseconds(200)});
    s.page.answer = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    {
        LineClient client(s.port);
        ASSERT_TRUE(client.send("{\"type\":\"eval\",\"js\":\"return 1\"}\n"));
        client.close_now();  // the timeout reply goes to a closed socket
    }
    LineClient next(s.port);
    ASSERT_TRUE(next.send("{\"type\":\"ping\"}\n"));
    EXPECT_EQ(next.read_line(), R"({"ok":true})");
}

TEST(TutorialServer, RefusesProgramsOfAnotherUser) {
    // Only root can switch to another uid in the child, so the test is skipped otherwise. The
    // forked child inherits s.port and connects to the parent's server.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    RunningServer s;
    // The child becomes "nobody" and reports through its exit status: 0 when the server
    // closed on it without a reply, 1 when it answered, 2 when the set-up failed.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        LineClient client(s.port);
        if (!client.connected() || !client.send("{\"type\":\"ping\"}\n")) ::_exit(2);
        ::_exit(client.closed_without_reply() ? 0 : 1);
    }
    int status = 0;
    // The child's exit status carries its result: 0 means the server closed on it without
    // replying.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The same user is still served.
    LineClient same(s.port);
    ASSERT_TRUE(same.send("{\"type\":\"ping\"}\n"));
    EXPECT_EQ(same.read_line(), R"({"ok":true})");
}

TEST(TutorialServer, ReportsAPortInUseAndStaysOff) {
    RunningServer first;
    auto bridge = std::make_shared<TutorialBridge>();
    FakePage page(bridge);
    // The second server is given the port the first already holds, so its bind must fail.
    TutorialServer second(bridge, page, {.port = first.port});
    testing::internal::CaptureStderr();
    auto bound = second.bind();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(bound.ok());
    // The failure is logged once to stderr with the port and the same error text that bind
    // returned.
    EXPECT_EQ(err, "[tutorial-server] Failed to bind port " + std::to_string(first.port) + ": " +
                       bound.error() + "\n");
    second.serve();  // returns at once: nothing to serve
}
