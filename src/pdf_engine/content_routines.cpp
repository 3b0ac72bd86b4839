/*
 * Small writers of PDF content-stream pieces that the appearance builders share: hex colour
 * parsing, colour and paint operators, string escaping, rotation about a point, opacity graphics
 * states, and a translator for a subset of SVG path data. Each writer appends to the caller's
 * string, and any number it writes goes through append_fixed with a fixed count of decimals.
 */
#include "pdf_engine/content_routines.hpp"

#include <charconv>
#include <cmath>
#include <numbers>

#include "pdf_engine/number_format.hpp"

namespace tavrel::engine {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 marks a character that is not a hex digit.
    return -1;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

// ASCII letters, and any byte of a non-ASCII character (alphabetic in the reader's sense).
bool is_command_letter(char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

void append_line(std::string& out, std::initializer_list<double> values, int decimals, std::string_view op) {
    for (double v : values) append_fixed(out, v, decimals);
    out += op;
    out += '\n';
}

}  // namespace

// Any number of leading '#' characters are dropped, and exactly six hex digits must remain, so
// shorthand forms and names such as "none" give no colour. "#ff8000" gives r=1, g about 0.502,
// b=0.
std::optional<Rgb> parse_hex_color(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        int hi = hex_value(text[2 * i]), lo = hex_value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i] = hi * 16 + lo;
    }
    return Rgb{v[0] / 255.0, v[1] / 255.0, v[2] / 255.0};
}

void write_color(std::string& out, const Rgb& c, bool stroke) {
    append_line(out, {c.r, c.g, c.b}, 3, stroke ? "RG" : "rg");
}

// Only backslash and the two parentheses are escaped, which keeps parentheses balanced inside a
// literal string; all other bytes pass through.
std::string escape_pdf_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    for (char c : bytes) {
        if (c == '\\' || c == '(' || c == ')') out += '\\';
        out += c;
    }
    return out;
}

// The pivot is moved to the origin, the rotation is applied, and the pivot is moved back. A
// positive angle turns clockwise on the page, matching the top-down preview; an absent or zero
// angle writes nothing.
void rotate_about(std::string& out, std::optional<double> angle, double cx, double cy) {
    if (!angle || *angle == 0) return;
    double t = *angle * std::numbers::pi / 180.0;
    out += "1 0 0 1 ";
    append_line(out, {cx, cy}, 4, "cm");
    append_line(out, {std::cos(t), -std::sin(t), std::sin(t), std::cos(t)}, 6, "0 0 cm");
    out += "1 0 0 1 ";
    append_line(out, {-cx, -cy}, 4, "cm");
}

void write_paint(std::string& out, const std::optional<std::string>& fill, const std::optional<std::string>& stroke,
                 std::optional<double> stroke_width) {
    auto fill_rgb = fill ? parse_hex_color(*fill) : std::nullopt;
    auto stroke_rgb = stroke ? parse_hex_color(*stroke) : std::nullopt;
    if (fill_rgb) write_color(out, *fill_rgb, false);
    if (stroke_rgb) {
        write_color(out, *stroke_rgb, true);
        append_line(out, {stroke_width.value_or(1.0)}, 4, "w");
    }
    // An unparseable colour counts as absent. B paints both, f fills, S strokes, and n ends the
    // path unpainted.
    out += fill_rgb && stroke_rgb ? "B\n" : fill_rgb ? "f\n" : stroke_rgb ? "S\n" : "n\n";
}

// ca sets the fill alpha and CA the stroke alpha. Each call adds a new numbered state object.
std::string add_opacity_state(QPDF& pdf, AppearanceResources& res, double opacity) {
    std::string name = "GS" + std::to_string(++res.state_counter);
    auto state = QPDFObjectHandle::newDictionary();
    state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    state.replaceKey("/ca", single_real(opacity));
    state.replaceKey("/CA", single_real(opacity));
    res.states[name] = pdf.makeIndirectObject(state);
    return name;
}

// Leading separators are skipped, then an optional sign and a run of digits and dots. Exponents
// are not read, and a run such as "1.2.3" fails the full-length check. A lone sign also yields
// nothing, though pos has already moved past it.
std::optional<double> read_path_number(std::string_view d, std::size_t& pos) {
    while (pos < d.size() && is_separator(d[pos])) ++pos;
    std::size_t start = pos;
    if (pos < d.size() && (d[pos] == '+' || d[pos] == '-')) ++pos;
    while (pos < d.size() && ((d[pos] >= '0' && d[pos] <= '9') || d[pos] == '.')) ++pos;
    std::string_view taken = d.substr(start, pos - start);
    // from_chars rejects a leading '+', so it is removed first.
    if (!taken.empty() && taken.front() == '+') taken.remove_prefix(1);
    if (taken.empty()) return std::nullopt;
    double value = 0;
    auto res = std::from_chars(taken.data(), taken.data() + taken.size(), value, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != taken.data() + taken.size()) return std::nullopt;
    return value;
}

// Only absolute M, L, C and Z/z are drawn, with every y flipped against box_height. Numbers after
// any other command letter, including lowercase relative ones, are skipped one character at a
// time.
void write_path_data(std::string& out, std::string_view d, double box_height) {
    char command = 0;
    std::size_t pos = 0;
    // Reads `count` numbers; the first read must make progress or the character is dropped.
    auto read_numbers = [&](double* values, int count) {
        std::size_t before = pos;
        for (int i = 0; i < count; ++i) {
            auto v = read_path_number(d, pos);
            if (!v) {
                // Without this step a character that starts no number would be read again forever.
                if (pos == before) ++pos;
                return false;
            }
            values[i] = *v;
        }
        return true;
    };
    while (pos < d.size()) {
        char c = d[pos];
        if (is_command_letter(c)) {
            command = c;
            ++pos;
            if (c == 'Z' || c == 'z') out += "h\n";
            continue;
        }
        if (is_separator(c)) {
            ++pos;
            continue;
        }
        double v[6];
        switch (command) {
            case 'M':
                if (read_numbers(v, 2)) {
                    append_line(out, {v[0], box_height - v[1]}, 4, "m");
                    // Extra coordinate pairs after a move are drawn as lines, as in SVG.
                    command = 'L';
                }
                break;
            case 'L':
                if (read_numbers(v, 2)) append_line(out, {v[0], box_height - v[1]}, 4, "l");
                break;
            case 'C':
                if (read_numbers(v, 6))
                    append_line(out,
                                {v[0], box_height - v[1], v[2], box_height - v[3], v[4], box_height - v[5]}, 4,
                                "c");
                break;
            default:
                ++pos;  // no command, after Z/z, or arguments of an unsupported command
                break;
        }
    }
}

}  // namespace tavrel::engine
