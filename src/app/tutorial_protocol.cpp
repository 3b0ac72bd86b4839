/*
 * Turns one tutorial request line into an action: an immediate JSON reply, a script exchange, or
 * nothing. The line is trimmed, parsed with a depth limit and dispatched on its type member. Eval,
 * query and invoke build their scripts through the tutorial_scripts helpers, while ping and every
 * error answer at once. This file also holds the checks a line goes through before interpretation:
 * recognizing an HTTP request line and validating UTF-8.
 */
#include "app/tutorial_protocol.hpp"

#include "app/tutorial_scripts.hpp"
#include "model/strict_json.hpp"

namespace tavrel::tutorial {
namespace {

// Only ASCII whitespace counts, so bytes of multibyte characters are never trimmed.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// The member as text, or nullptr when it is missing or not a text.
const std::string* text_member(const json::Value& request, const char* key) {
    if (!request.is_object()) return nullptr;
    auto it = request.find(key);
    if (it == request.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

// Deeper requests are refused before they are built: writing a value back out recurses once
// per level, and a mebibyte of "[" would otherwise exhaust the connection thread's stack.
constexpr int kMaxNesting = 256;
struct TooDeep {};

// The request as JSON, or the reader's message.
Result<json::Value> parse_request(std::string_view line) {
    try {
        // The callback sees each value as it is parsed and throws once the depth passes the limit,
        // which stops the parse early.
        return json::Value::parse(line, [](int depth, json::Value::parse_event_t, json::Value&) {
            if (depth > kMaxNesting) throw TooDeep{};
            return true;
        });
    } catch (const json::Value::exception& e) {
        // A syntax error, or a number out of range ("1e999"), which the reader reports as a
        // different kind of exception. "[json.exception.parse_error.101] parse error at line
        // 1, column 2: ..." without its tag.
        std::string what = e.what();
        // A message without "] " is kept whole.
        auto tag_end = what.find("] ");
        return make_error(tag_end == std::string::npos ? what : what.substr(tag_end + 2));
    } catch (const TooDeep&) {
        return make_error("nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
}

LineAction reply(std::string text) { return {LineAction::Kind::Reply, std::move(text)}; }
LineAction exchange(std::string script) { return {LineAction::Kind::Exchange, std::move(script)}; }

}  // namespace

std::string error_reply(std::string_view text) {
    json::Ordered reply = json::Ordered::object();
    reply["error"] = std::string(text);
    // The replace handler substitutes invalid UTF-8 in text, so the dump does not throw on it.
    return reply.dump(-1, ' ', false, json::Ordered::error_handler_t::replace);
}

LineAction interpret_request_line(std::string_view line) {
    line = trim(line);
    // Blank or whitespace-only lines yield the default Skip action.
    if (line.empty()) return {};

    auto parsed = parse_request(line);
    if (!parsed) return reply(error_reply("parse: " + parsed.error()));
    const json::Value& request = parsed.value();

    const std::string* type_ptr = text_member(request, "type");
    // A missing or non-string type counts as empty and ends in the unknown reply. For example,
    // {"type":5} answers {"error":"unknown: "}.
    const std::string type = type_ptr ? *type_ptr : std::string();

    if (type == "ping") return reply(std::string(kPingReply));
    if (type == "eval") {
        const std::string* js = text_member(request, "js");
        if (!js || js->empty()) return reply(error_reply("empty js"));
        return exchange(eval_script(*js));
    }
    if (type == "query") {
        const std::string* selector = text_member(request, "selector");
        if (!selector || selector->empty()) return reply(error_reply("empty selector"));
        return exchange(query_script(*selector));
    }
    if (type == "invoke") {
        const std::string* command = text_member(request, "command");
        auto args_it = request.find("args");
        // args defaults to an empty object when absent. A present value of any type is passed
        // through as it is.
        const json::Value args = args_it == request.end() ? json::Value::object() : *args_it;
        // A missing command is not rejected here; the script receives an empty name.
        return exchange(invoke_script(command ? *command : std::string(), args));
    }
    return reply(error_reply("unknown: " + type));
}

bool is_http_request_line(std::string_view line) {
    line = trim(line);
    auto first_space = line.find(' ');
    auto last_space = line.rfind(' ');
    // At least two spaces are needed, giving method, target and version. For example, "GET /
    // HTTP/1.1" yields method GET and version HTTP/1.1.
    if (first_space == std::string_view::npos || first_space == last_space) return false;
    std::string_view method = line.substr(0, first_space);
    std::string_view version = line.substr(last_space + 1);
    if (method.empty() || method.size() > 32) return false;
    for (char c : method) {
        if (!((c >= 'A' && c <= 'Z') || c == '-' || c == '_')) return false;
    }
    // The version must have something after "HTTP/", so "HTTP/" alone is rejected.
    return version.size() > 5 && version.substr(0, 5) == "HTTP/";
}

bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        std::size_t extra;
        char32_t cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its extra continuation bytes must all lie before end. A two-byte lead
        // as the last byte gives end-p of 1, which is not more than 1, so it fails.
        if (static_cast<std::size_t>(end - p) <= extra) return false;
        for (std::size_t i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // For example, C0 80 decodes to 0, below the two-byte minimum of 0x80, and is rejected as
        // overlong.
        if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        p += extra + 1;
    }
    return true;
}

}  // namespace tavrel::tutorial
