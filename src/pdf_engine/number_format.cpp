/*
 * Formats numbers for generated PDF content with std::to_chars, so the output never depends on the
 * locale.
 */
#include "pdf_engine/number_format.hpp"

#include <charconv>
#include <cmath>

namespace tavrel::engine {

std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;  // a PDF content stream has no way to say NaN
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

void append_fixed(std::string& out, double value, int decimals) {
    out += fixed(value, decimals);
    out += ' ';
}

QPDFObjectHandle single_real(double value) {
    // Non-finite input, or a float result that is not finite, is written as 0. With no precision
    // given, the fixed form is the shortest one: 100.1 as a float prints as "100.1".
    float f = std::isfinite(value) ? static_cast<float>(value) : 0.0f;
    if (!std::isfinite(f)) f = 0.0f;
    char buf[80];
    auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    std::string text(buf, res.ptr);
    // Negative zero would otherwise keep its sign.
    if (text == "-0") text = "0";
    return QPDFObjectHandle::newReal(text);
}

}  // namespace tavrel::engine
