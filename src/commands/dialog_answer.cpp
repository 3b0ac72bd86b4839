/*
 * Turns a native dialog's answer into path text. Anything without a URL scheme passes through
 * unchanged. Only a file URL whose host is empty or "localhost" is accepted and percent-decoded,
 * and every other shape gives the one "Invalid file URL" error.
 */
#include "commands/dialog_answer.hpp"

#include <cctype>

namespace tavrel {
namespace {

// Value of one hexadecimal digit in either case, or -1, which the decoder treats as a malformed
// escape.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A scheme is a letter followed by letters, digits, "+", "-" or ".", ending at the first colon and
// at least two characters long.
bool has_url_scheme(const std::string& s) {
    auto colon = s.find(':');
    if (colon == std::string::npos || colon < 2) return false;  // "C:" is a drive, not a scheme
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = s[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

Error invalid() { return make_error("Invalid file URL"); }

}  // namespace

Result<std::string> dialog_answer_to_path(const std::string& answer) {
    if (!has_url_scheme(answer)) return answer;
    std::string scheme = answer.substr(0, answer.find(':'));
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "file") return invalid();
    std::string rest = answer.substr(5);
    if (rest.rfind("//", 0) != 0) return invalid();
    rest = rest.substr(2);
    auto slash = rest.find('/');
    if (slash == std::string::npos) return invalid();
    std::string host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return invalid();
    std::string encoded = rest.substr(slash);
    // Query and fragment are cut before decoding, so an escaped "%3F" still yields a "?" inside
    // the path.
    if (auto q = encoded.find_first_of("?#"); q != std::string::npos) encoded.resize(q);
    std::string path;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%') {
            if (i + 2 >= encoded.size()) return invalid();
            int hi = hex_value(encoded[i + 1]), lo = hex_value(encoded[i + 2]);
            if (hi < 0 || lo < 0) return invalid();
            const char decoded = static_cast<char>(hi * 16 + lo);
            if (decoded == '\0') return invalid();
            path += decoded;
            i += 2;
        } else {
            path += encoded[i];
        }
    }
    return path;
}

}  // namespace tavrel
