// The shell services and the request router: scope refusals, the fetch protocol against a
// real loopback server through libcurl, and which thread runs what.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>

#include "platform/linux/http_client.hpp"
#include "platform/queued_file_dialogs.hpp"
#include "shell/request_router.hpp"
#include "web/http_server.hpp"

namespace tavrel::shell {
namespace {

// Stands in for the network: each send records its URL, wakes anyone waiting on changed, then
// blocks while hold is true. The reply is always 200 with the two body bytes '{' and '}'.
class RecordingClient final : public platform::HttpClient {
public:
    Result<platform::HttpResponse> send(const platform::HttpRequest& request) override {
        // The wait below gives up this lock while blocked, so a test can lock mutex, read sent and
        // clear hold while a send is parked here.
        std::unique_lock lock(mutex);
        sent.push_back(request.url);
        // Wakes tests waiting for sent.size() to reach a count. Without it,
        // ABlockedServiceCallHoldsOnlyItsWorker would wait forever.
        changed.notify_all();
        changed.wait(lock, [&] { return !hold; });
        return platform::HttpResponse{200, "OK", request.url, {}, {'{', '}'}};
    }
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex. Set it under the lock, then call notify_all so the parked sends re-check
    // it.
    bool hold = false;
    std::vector<std::string> sent;
};

// Records each URL it is given and always succeeds, so opened lists exactly the calls that got
// past OpenerService's checks.
class RecordingOpener final : public platform::Opener {
public:
    Result<void> open_url(const std::string& url) override {
        opened.push_back(url);
        return {};
    }
    std::vector<std::string> opened;
};

// Parses literal JSON for test arguments. value() is taken without a check, so the text must be
// valid.
json::Value j(const char* text) { return json::parse_value(text).value(); }

TEST(HttpService, RefusesAddressesOutsideTheOriginBeforeSendingAnything) {
    RecordingClient client;
    HttpService http(client, "https://tavrel.app");
    // Each URL differs from the origin in exactly one part: host, scheme or port.
    for (const char* url : {"https://evil.example/version.json", "http://tavrel.app/version.json",
                            "https://tavrel.app:444/version.json"}) {
        json::Value args = {{"clientConfig", {{"url", url}, {"method", "GET"}}}};
        auto out = http.call("fetch", args);
        ASSERT_FALSE(out.ok) << url;
        EXPECT_NE(out.error.find("not allowed"), std::string::npos) << out.error;
    }
    // An empty list shows the scope check runs before the client is reached.
    EXPECT_TRUE(client.sent.empty());
}

// fetch only stores the request and returns an id. fetch_send sends it and returns the head with a
// new rid. fetch_read_body hands the bytes out once, so repeating either step fails.
TEST(HttpService, AnAddressUnderTheOriginIsSentAndItsBodyReadOnce) {
    RecordingClient client;
    HttpService http(client, "https://tavrel.app");
    auto rid = http.call("fetch", j(R"({"clientConfig":{"url":"https://tavrel.app/version.json"}})"));
    ASSERT_TRUE(rid.ok) << rid.error;
    auto head = http.call("fetch_send", {{"rid", rid.value}});
    ASSERT_TRUE(head.ok) << head.error;
    EXPECT_EQ(head.value["status"], 200);
    EXPECT_EQ(client.sent, std::vector<std::string>{"https://tavrel.app/version.json"});
    auto body = http.call("fetch_read_body", {{"rid", head.value["rid"]}});
    ASSERT_TRUE(body.ok);
    EXPECT_EQ(body.value, json::Ordered::array({'{', '}'}));
    EXPECT_FALSE(http.call("fetch_read_body", {{"rid", head.value["rid"]}}).ok);  // consumed
    EXPECT_FALSE(http.call("fetch_send", {{"rid", rid.value}}).ok);               // consumed
}

TEST(HttpService, RealRequestThroughCurlToAnAllowedLocalOrigin) {
    // Port 0 lets the server pick a free port, which is read through port() after start(). The
    // handler echoes method, body and the x-test header back into the reply, so the test can see
    // what curl actually sent.
    web::LoopbackHttpServer server(
        [](const web::HttpRequest& r) {
            return web::HttpResponse{200, "application/json",
                                     "{\"method\":\"" + r.method + "\",\"body\":\"" + r.body + "\",\"h\":\"" +
                                         r.header("x-test") + "\"}"};
        },
        0);
    server.start();
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    platform::CurlHttpClient curl;
    HttpService http(curl, origin);
    // The method is lower-case "post" and the header is "X-Test". The expected reply shows "POST",
    // and the server finds the header under "x-test".
    json::Value config = {{"clientConfig",
                           {{"url", origin + "/version.json"},
                            {"method", "post"},
                            {"headers", {{"X-Test", "yes"}}},
                            {"data", "hello"}}}};
    auto rid = http.call("fetch", config);
    ASSERT_TRUE(rid.ok) << rid.error;
    auto head = http.call("fetch_send", {{"rid", rid.value}});
    ASSERT_TRUE(head.ok) << head.error;
    EXPECT_EQ(head.value["status"], 200);
    EXPECT_EQ(head.value["statusText"], "OK");
    auto body = http.call("fetch_read_body", {{"rid", head.value["rid"]}});
    std::string text;
    // The body arrives as an array of byte values. Each is turned back into a char to compare it
    // with the echoed text.
    for (const auto& b : body.value) text.push_back(static_cast<char>(b.get<int>()));
    EXPECT_EQ(text, R"({"method":"POST","body":"hello","h":"yes"})");
}

TEST(HttpService, HeadersThatWouldSmuggleALineAreRefused) {
    RecordingClient client;
    HttpService http(client, "https://tavrel.app");
    auto out = http.call(
        "fetch", j(R"({"clientConfig":{"url":"https://tavrel.app/","headers":[["X","a\r\nB: c"]]}})"));
    EXPECT_FALSE(out.ok);
}

TEST(OpenerService, OpensWebAddressesAndRefusesOtherKindsAndChosenPrograms) {
    RecordingOpener opener;
    OpenerService service(opener);
    EXPECT_TRUE(service.call("open_url", j(R"({"url":"https://tavrel.app/#download"})")).ok);
    // A null "with" is accepted like a missing one. A program name in "with" is refused further
    // down.
    EXPECT_TRUE(service.call("open_url", j(R"({"url":"mailto:help@tavrel.app","with":null})")).ok);
    auto file = service.call("open_url", j(R"({"url":"file:///etc/passwd"})"));
    EXPECT_NE(file.error.find("not allowed"), std::string::npos);
    auto with = service.call("open_url", j(R"({"url":"https://tavrel.app","with":"xterm"})"));
    EXPECT_NE(with.error.find("not allowed"), std::string::npos);
    EXPECT_EQ(opener.opened,
              (std::vector<std::string>{"https://tavrel.app/#download", "mailto:help@tavrel.app"}));
}

// Members are built in the order written. dialogs comes before app, and opener_service and http
// come before router, which receives them. Moving router up would hand it unbuilt services.
struct RouterFixture : ::testing::Test {
    platform::QueuedFileDialogs dialogs;
    AppContext app{::testing::TempDir(), dialogs};
    RecordingClient client;
    RecordingOpener opener;
    OpenerService opener_service{opener};
    HttpService http{client, "https://tavrel.app"};
    RequestRouter router{CommandEnv{app, std::make_shared<TutorialBridge>()}, {opener_service, http}};

    // Blocks until the router's callback runs on its own thread. Capturing p by reference holds
    // because f.get() waits for set_value.
    CommandOutcome call(const std::string& name, json::Value args = json::Value::object()) {
        std::promise<CommandOutcome> p;
        auto f = p.get_future();
        router.submit(name, std::move(args), [&p](CommandOutcome o) { p.set_value(std::move(o)); });
        return f.get();
    }
};

TEST_F(RouterFixture, UnknownCommandsAndServicesAreRejectedWithTheirTexts) {
    EXPECT_EQ(call("get_stamp").error, "Command get_stamp not found");
    EXPECT_EQ(call("plugin:fs|read_file").error, "Command plugin:fs|read_file not allowed");
    EXPECT_EQ(call("plugin:opener|reveal_item_in_dir").error,
              "Command plugin:opener|reveal_item_in_dir not allowed");
    EXPECT_EQ(call("plugin:dialog|open").error, "Command plugin:dialog|open not allowed");
    // The extra argument does not stop get_app_version from answering.
    EXPECT_EQ(call("get_app_version", {{"extra", 1}}).value, "0.6.15");
}

// Callbacks run off this thread, so order is only touched under m. Each index fulfils its own
// promise, and all 20 are awaited before the order 0..19 is checked.
TEST_F(RouterFixture, SynchronousCommandsRunInArrivalOrderOffTheCallingThread) {
    std::mutex m;
    std::vector<int> order;
    std::vector<std::promise<void>> done(20);
    for (int i = 0; i < 20; ++i)
        router.submit("get_app_version", json::Value::object(), [&, i](CommandOutcome) {
            {
                std::lock_guard lock(m);
                order.push_back(i);
            }
            done[i].set_value();
        });
    for (auto& d : done) d.get_future().wait();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
}

// hold is set before any send, so every send blocks. The two fetch calls return at once because
// nothing is sent until fetch_send.
TEST_F(RouterFixture, ABlockedServiceCallHoldsOnlyItsWorker) {
    {
        std::lock_guard lock(client.mutex);
        client.hold = true;
    }
    auto rid1 = call("plugin:http|fetch", {{"clientConfig", {{"url", "https://tavrel.app/1"}}}});
    auto rid2 = call("plugin:http|fetch", {{"clientConfig", {{"url", "https://tavrel.app/2"}}}});
    std::promise<CommandOutcome> first;
    router.submit("plugin:http|fetch_send", {{"rid", rid1.value}},
                  [&](CommandOutcome o) { first.set_value(std::move(o)); });
    {
        std::unique_lock lock(client.mutex);
        // Once sent holds one URL, the first fetch_send is known to be parked inside send.
        client.changed.wait(lock, [&] { return client.sent.size() == 1; });
    }
    // While the first request waits, commands and a second worker go on.
    EXPECT_EQ(call("get_app_version").value, "0.6.15");
    std::promise<CommandOutcome> second;
    router.submit("plugin:http|fetch_send", {{"rid", rid2.value}},
                  [&](CommandOutcome o) { second.set_value(std::move(o)); });
    {
        std::unique_lock lock(client.mutex);
        // The second URL arriving while the first is still blocked shows the two sends run on
        // separate workers.
        client.changed.wait(lock, [&] { return client.sent.size() == 2; });
        client.hold = false;
    }
    // Called after the lock is released. It wakes both parked sends, which see hold false and
    // return their replies.
    client.changed.notify_all();
    EXPECT_TRUE(first.get_future().get().ok);
    EXPECT_TRUE(second.get_future().get().ok);
}

}  // namespace
}  // namespace tavrel::shell
