#pragma once
// Routines shared by the element appearance and the fallback layout. Each appends operator
// lines (every line ends with "\n") to a content buffer in the appearance's form space:
// origin bottom-left of the stamp box, y up, one unit one point.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <qpdf/QPDF.hh>

namespace tavrel::engine {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// "#rrggbb" (any number of leading "#", hex digits of either case) to components in 0..1.
// Anything else, colour names such as "transparent" or "none" included, gives nothing.
std::optional<Rgb> parse_hex_color(std::string_view text);

// "r g b rg" (fill) or "r g b RG" (stroke), components with 3 decimals.
void write_color(std::string& out, const Rgb& c, bool stroke);

// Backslash and both parentheses escaped for a literal string; other bytes unchanged.
std::string escape_pdf_text(std::string_view bytes);

// Turns what follows by `angle` degrees clockwise as seen, about (cx, cy). Nothing for an
// absent or zero angle.
void rotate_about(std::string& out, std::optional<double> angle, double cx, double cy);

// Paints the path just built. A fill or stroke counts only when it parses as #rrggbb; a shape
// with neither ends its path with "n" so that it paints nothing and leaves no open path.
void write_paint(std::string& out, const std::optional<std::string>& fill, const std::optional<std::string>& stroke,
                 std::optional<double> stroke_width);

// Resources one appearance creates; nothing is shared between appearances except pictures.
struct AppearanceResources {
    std::map<std::string, QPDFObjectHandle> fonts;
    std::map<std::string, QPDFObjectHandle> images;
    std::map<std::string, QPDFObjectHandle> states;
    int image_counter = 0;
    int state_counter = 0;
};

// Creates /Type /ExtGState /ca o /CA o under the next name GS1, GS2, ... and returns the name.
std::string add_opacity_state(QPDF& pdf, AppearanceResources& res, double opacity);

// Reads one number of SVG path data at `pos`: separators skipped, one optional sign, then
// digits and points. Characters taken stay consumed when the conversion fails.
std::optional<double> read_path_number(std::string_view d, std::size_t& pos);

// Absolute M, L, C and Z/z of SVG path data, with y flipped against the box height.
// Everything else is skipped; reading always advances.
void write_path_data(std::string& out, std::string_view d, double box_height);

}  // namespace tavrel::engine
