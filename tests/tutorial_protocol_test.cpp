/*
 * Tests the tutorial channel's helpers separately. It covers telling an HTTP request line from a
 * JSON line, checking UTF-8, building the scripts the page runs from a request, trimming a logged
 * result, and finding the user who owns the peer end of a loopback TCP connection from kernel
 * table text. Each helper works on text passed to it, so no server runs here.
 */
#include <gtest/gtest.h>

#include "app/tutorial_commands.hpp"
#include "app/tutorial_protocol.hpp"
#include "app/tutorial_scripts.hpp"
#include "platform/linux/proc_net_tcp.hpp"

using namespace tavrel;

// A request line needs an upper-case method, a target and an HTTP/ version. A trailing carriage
// return is allowed, while a lower-case method, a missing version, an HTTPS scheme or an empty
// line is rejected.
TEST(TutorialProtocol, RecognisesHttpRequestLines) {
    for (const char* line : {"POST / HTTP/1.1", "GET /favicon.ico HTTP/1.0", "OPTIONS * HTTP/1.1\r", "PUT /x HTTP/2"})
        EXPECT_TRUE(tutorial::is_http_request_line(line)) << line;
    for (const char* line : {R"({"type":"ping"})", "POST /", "post / HTTP/1.1", "POST / HTTPS/1.1", ""})
        EXPECT_FALSE(tutorial::is_http_request_line(line)) << line;
}

TEST(TutorialProtocol, ValidatesUtf8) {
    // The first string must pass, and every string in the list after it must fail.
    EXPECT_TRUE(tutorial::is_valid_utf8("plain \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));
    for (const char* bad : {"\xff", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
        EXPECT_FALSE(tutorial::is_valid_utf8(bad)) << bad;
}

TEST(TutorialScripts, InsertTheRequestAsTheServerWasAskedTo) {
    // The js text goes in unchanged, even when it looks like one of the placeholders.
    auto eval = tutorial::eval_script("const a = '/*@TUTORIAL_ARGS@*/';\nreturn a // trailing comment");
    EXPECT_NE(eval.find("const a = '/*@TUTORIAL_ARGS@*/';\nreturn a // trailing comment\n"), std::string::npos);

    // The selector is embedded as a JSON string literal. The not-found message quotes that literal
    // again, so its inner quotes end up escaped twice.
    auto query = tutorial::query_script(R"([data-testid="x"])");
    EXPECT_NE(query.find(R"(document.querySelector("[data-testid=\"x\"]"))"), std::string::npos);
    EXPECT_NE(query.find(R"("not found: " + "\"[data-testid=\\\"x\\\"]\"")"), std::string::npos);

    // The arguments are written as compact JSON with pageIndex before path, which is not the order
    // they were given in.
    auto invoke = tutorial::invoke_script("get_page", json::parse_value(R"({"path":"a b.pdf","pageIndex":0})").value());
    EXPECT_NE(invoke.find(R"(__tutorial_invoke("get_page", {"pageIndex":0,"path":"a b.pdf"}))"), std::string::npos);
    // No placeholder marker is left in the query or invoke scripts. In the eval script the only
    // marker found is the copy inside the caller's own string literal, one byte past its opening
    // quote.
    EXPECT_EQ(query.find("/*@TUTORIAL_"), std::string::npos);
    EXPECT_EQ(invoke.find("/*@TUTORIAL_"), std::string::npos);
    EXPECT_EQ(eval.find("/*@TUTORIAL_"), eval.find("'/*@TUTORIAL_ARGS@*/'") + 1);
}

TEST(TutorialIpcLog, ShowsAtMostEightyBytesOfWholeCharacters) {
    const std::string e_acute = "\xc3\xa9";
    struct Case {
        std::string data;
        std::string shown;
    } cases[] = {
        {"{\"ok\":true}", "{\"ok\":true}"},
        {"", ""},
        {std::string(80, 'a'), std::string(80, 'a')},
        {std::string(81, 'a'), std::string(80, 'a')},
        // Byte 80 is the second half of "é": the whole character is left out.
        {std::string(79, 'a') + e_acute + "b", std::string(79, 'a')},
        {std::string(78, 'a') + e_acute + "b", std::string(78, 'a') + e_acute},
    };
    // The log line holds at most 80 bytes of data and always ends with "..." and a newline, even
    // when nothing was cut or the data is empty.
    for (const auto& c : cases)
        EXPECT_EQ(tutorial_ipc_log_line(c.data), "[tutorial-ipc] Got result: " + c.shown + "...\n") << c.data;
}

// The rows are parsed as local and remote address:port pairs in hex followed by a uid column. The
// owner is read from the row whose local end is the peer and whose remote end is the listener.
TEST(PeerIdentity, FindsThePeerSocketOwnerInTheKernelTables) {
    // Our listener on 127.0.0.1:9876 (0x2694), a peer at 127.0.0.1:40000 (0x9C40) owned by
    // uid 1000, and our accepted end owned by uid 0.
    const char* tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:2694 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1\n"
        "   1: 0100007F:2694 0100007F:9C40 01 00000000:00000000 00:00000000 00000000     0        0 2 1\n"
        "   2: 0100007F:9C40 0100007F:2694 01 00000000:00000000 00:00000000 00000000  1000        0 3 1\n";
    const char* tcp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0000000000000000FFFF00000100007F:9C41 0000000000000000FFFF00000100007F:2694 01 00000000:00000000 "
        "00:00000000 00000000  1001        0 4 1\n";
    // The listener's address comes first and the peer's address second.
    platform::TcpConnectionEnds ends{{{127, 0, 0, 1}, 9876}, {{127, 0, 0, 1}, 40000}};
    EXPECT_EQ(platform::linux_proc::peer_socket_uid(tcp, ends, false), 1000u);
    EXPECT_EQ(platform::linux_proc::peer_socket_uid(tcp6, ends, true), std::nullopt);
    // With port 40001 the IPv4 table has no matching row, while the IPv6-mapped row in tcp6 now
    // matches and gives uid 1001.
    ends.remote.port = 40001;
    EXPECT_EQ(platform::linux_proc::peer_socket_uid(tcp, ends, false), std::nullopt);
    EXPECT_EQ(platform::linux_proc::peer_socket_uid(tcp6, ends, true), 1001u);
}
