#pragma once
// The standard Type 1 fonts used by stamp appearances: the family table, WinAnsi text and
// advance widths from the standard font metrics.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <qpdf/QPDF.hh>

namespace tavrel::engine {

enum class StandardFont { Helvetica, HelveticaBold, Courier, CourierBold, TimesRoman, TimesBold, HelveticaOblique };

struct FontChoice {
    const char* resource;   // "F1".."F7"
    const char* base_font;  // "Helvetica", ...
    StandardFont font;
};

// Exact, case-sensitive match of the element's fontFamily; anything else is Helvetica (F1).
FontChoice font_for_family(const std::optional<std::string>& family);

// UTF-8 text to the bytes of WinAnsiEncoding. A character WinAnsi cannot hold, and every byte
// of malformed UTF-8, becomes "?".
std::string to_win_ansi(std::string_view utf8);

// Width in points of `utf8` set in `font` at `size`, measured on its WinAnsi form (so what is
// measured is what is shown).
double text_width(std::string_view utf8, double size, StandardFont font);

// A new indirect font object: /Type /Font /Subtype /Type1 /BaseFont /<base_font>
// /Encoding /WinAnsiEncoding.
QPDFObjectHandle make_standard_font(QPDF& pdf, const char* base_font);

namespace metrics {
extern const std::uint16_t kHelvetica[224];
extern const std::uint16_t kHelveticaBold[224];
extern const std::uint16_t kTimesRoman[224];
extern const std::uint16_t kTimesBold[224];
extern const std::uint16_t kWinAnsiHigh[32];
}  // namespace metrics

}  // namespace tavrel::engine
