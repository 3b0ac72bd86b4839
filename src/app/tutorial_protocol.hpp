#pragma once
// The tutorial server's line protocol, without sockets: what one request line asks for.
// One JSON request per line; one JSON reply per line.

#include <string>
#include <string_view>

namespace tavrel::tutorial {

struct LineAction {
    enum class Kind {
        Skip,      // blank line: no reply
        Reply,     // answer at once with `text`
        Exchange,  // hand `text` (a script) to the page and answer with what it reports
    };
    Kind kind = Kind::Skip;
    std::string text;
};

// Interprets one request line (already stripped of its line feed and valid UTF-8).
LineAction interpret_request_line(std::string_view line);

// `{"error": text}` as proper JSON.
std::string error_reply(std::string_view text);

// True for "METHOD target HTTP/x.y": a browser (any web page on this machine) talking to us.
bool is_http_request_line(std::string_view line);

bool is_valid_utf8(std::string_view text);

inline constexpr std::string_view kPingReply = R"({"ok":true})";
inline constexpr std::string_view kTimeoutReply = R"({"error":"timeout"})";
inline constexpr std::string_view kLineTooLongReply = R"({"error":"line too long"})";

}  // namespace tavrel::tutorial
