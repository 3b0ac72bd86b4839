// tavrel-web's routes over real HTTP: the embedded page, /ipc, the test-only dialog queue,
// and the loopback guards.

#include "web/web_shell.hpp"

#include <gtest/gtest.h>

#include "platform/linux/http_client.hpp"

namespace tavrel::web {
namespace {

struct WebShellFixture : ::testing::Test {
    platform::QueuedFileDialogs dialogs;
    AppContext app{::testing::TempDir(), dialogs};
    RecordingOpener opener{false};
    shell::OpenerService opener_service{opener};
    platform::CurlHttpClient curl;
    shell::HttpService http{curl, "https://tavrel.app"};
    shell::RequestRouter router{CommandEnv{app, std::make_shared<TutorialBridge>()}, {opener_service, http}};
    WebShell shell{router, dialogs, opener};
    LoopbackHttpServer server{[this](const HttpRequest& r) { return shell.handle(r); }, 0};

    void SetUp() override { server.start(); }

    platform::HttpResponse request(const std::string& method, const std::string& path,
                                   const std::string& body = "",
                                   platform::HttpHeaders headers = {{"Content-Type", "application/json"}}) {
        platform::HttpRequest r;
        r.method = method;
        r.url = "http://127.0.0.1:" + std::to_string(server.port()) + path;
        r.headers = std::move(headers);
        r.body.assign(body.begin(), body.end());
        return curl.send(r).value();
    }
    static std::string text(const platform::HttpResponse& r) { return {r.body.begin(), r.body.end()}; }
};

TEST_F(WebShellFixture, ServesThePageWithTheLinkScriptAndTheScriptItself) {
    auto page = request("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(text(page).find("<script src=\"/__tavrel/open-links.js\"></script>"), std::string::npos);
    auto script = request("GET", "/__tavrel/open-links.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_NE(text(script).find("plugin:opener|open_url"), std::string::npos);
    EXPECT_EQ(request("GET", "/no/such/file.js").status, 404);
}

TEST_F(WebShellFixture, IpcAnswersResultsAsJsonAndErrorsAsBareText) {
    auto ok = request("POST", "/ipc", R"({"cmd":"get_app_version","args":{}})");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(text(ok), "\"0.6.15\"");
    auto missing = request("POST", "/ipc", R"({"cmd":"get_stamp"})");
    EXPECT_EQ(missing.status, 400);
    EXPECT_EQ(text(missing), "Command get_stamp not found");
    EXPECT_EQ(request("POST", "/ipc", "{not json").status, 400);
}

TEST_F(WebShellFixture, DialogAnswersAreQueuedInOrderAndRequestsReadBack) {
    EXPECT_EQ(request("POST", "/__test/dialog-answers", R"({"answers":["/tmp/a.pdf",null]})").status, 200);
    EXPECT_EQ(dialogs.show({}), std::optional<std::string>("/tmp/a.pdf"));
    EXPECT_EQ(dialogs.show({platform::DialogKind::SaveFile, "Save", {{"PDF", {"pdf"}}}, "/tmp", "x.pdf"}),
              std::nullopt);
    auto seen = json::parse_value(text(request("GET", "/__test/dialog-requests"))).value();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1]["kind"], "save");
    EXPECT_EQ(seen[1]["suggestedName"], "x.pdf");
    EXPECT_EQ(seen[1]["filters"][0]["extensions"][0], "pdf");
    EXPECT_EQ(request("POST", "/__test/dialog-answers", R"({"answers":[3]})").status, 400);
    request("POST", "/__test/reset");
    EXPECT_EQ(text(request("GET", "/__test/dialog-requests")), "[]");
}

TEST_F(WebShellFixture, RequestsFromOutsideLoopbackPagesAreRefused) {
    const std::string call = R"({"cmd":"get_app_version"})";
    EXPECT_EQ(request("POST", "/ipc", call, {{"Content-Type", "application/json"}, {"Host", "evil.example"}})
                  .status,
              403);  // DNS rebinding
    EXPECT_EQ(request("POST", "/ipc", call,
                      {{"Content-Type", "application/json"}, {"Origin", "https://evil.example"}})
                  .status,
              403);
    EXPECT_EQ(request("POST", "/ipc", call, {{"Content-Type", "text/plain"}}).status, 415);  // form posts
    EXPECT_EQ(request("POST", "/ipc", call,
                      {{"Content-Type", "application/json"}, {"Origin", "http://localhost:5173"}})
                  .status,
              200);  // vite dev server proxying
}

}  // namespace
}  // namespace tavrel::web
