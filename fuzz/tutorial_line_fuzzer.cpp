// The tutorial server's request lines from arbitrary bytes, framed as the server frames them:
// every immediate reply is one line of proper JSON.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/tutorial_protocol.hpp"
#include "fuzz_check.hpp"
#include "model/strict_json.hpp"

using namespace tavrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    bool first_line = true;
    while (!input.empty()) {
        auto nl = input.find('\n');
        std::string line(input.substr(0, nl));
        // When no line feed remains, the rest of the input is consumed. Otherwise the line and its
        // line feed are dropped, so the loop always advances.
        input.remove_prefix(nl == std::string_view::npos ? input.size() : nl + 1);
        // A trailing carriage return is dropped, so CRLF-framed lines read the same as LF-framed
        // ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first line is tested as an HTTP request line. On a match the rest of the input
        // is not interpreted.
        if (first_line && tutorial::is_http_request_line(line)) return 0;
        first_line = false;
        // Invalid UTF-8 ends the run here, because interpret_request_line expects valid UTF-8.
        if (!tutorial::is_valid_utf8(line)) return 0;

        auto action = tutorial::interpret_request_line(line);
        if (action.kind == tutorial::LineAction::Kind::Reply) {
            FUZZ_CHECK(action.text.find('\n') == std::string::npos, "a reply is one line");
            FUZZ_CHECK(json::parse_value(action.text).ok(), "a reply is proper JSON");
        }
        if (action.kind == tutorial::LineAction::Kind::Exchange)
            FUZZ_CHECK(!action.text.empty(), "an exchange hands the page a script");
    }
    return 0;
}
