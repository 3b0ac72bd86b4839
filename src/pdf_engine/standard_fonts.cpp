/*
 * Maps a stamp element's font family to one of seven standard Type 1 fonts with its resource name,
 * converts UTF-8 to WinAnsi bytes and measures text from the metrics tables. to_win_ansi walks the
 * input with next_code_point and maps each code point through win_ansi_byte. text_width converts
 * first, so it measures the same '?' substitutions that the shown text gets.
 */
#include "pdf_engine/standard_fonts.hpp"

#include <array>

namespace tavrel::engine {

FontChoice font_for_family(const std::optional<std::string>& family) {
    // "Helvetica" is not listed because the default below already gives it as F1.
    static constexpr std::array<std::pair<std::string_view, FontChoice>, 6> table{{
        {"Helvetica-Bold", {"F2", "Helvetica-Bold", StandardFont::HelveticaBold}},
        {"Courier", {"F3", "Courier", StandardFont::Courier}},
        {"Courier-Bold", {"F4", "Courier-Bold", StandardFont::CourierBold}},
        {"Times-Roman", {"F5", "Times-Roman", StandardFont::TimesRoman}},
        {"Times-Bold", {"F6", "Times-Bold", StandardFont::TimesBold}},
        {"Helvetica-Oblique", {"F7", "Helvetica-Oblique", StandardFont::HelveticaOblique}},
    }};
    if (family) {
        for (const auto& [name, choice] : table)
            if (*family == name) return choice;
    }
    return {"F1", "Helvetica", StandardFont::Helvetica};
}

namespace {

// Decodes one UTF-8 sequence at `pos`; nullopt (and one byte consumed) when malformed.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // Example: "é" is C3 A9. C3 & 0xE0 is 0xC0, so extra is 1 and cp is 0x03; then (0x03<<6) |
    // 0x29 = 0xE9, which is at least min 0x80.
    if ((b0 & 0xE0) == 0xC0) extra = 1, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) extra = 2, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) extra = 3, cp = b0 & 0x07, min = 0x10000;
    else {
        ++pos;
        return std::nullopt;
    }
    // The last byte of a sequence sits at pos + extra, so a sequence cut off by the end of the
    // input is rejected.
    if (pos + extra >= s.size()) {
        ++pos;
        return std::nullopt;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the next call starts at the byte that broke the
            // sequence. A stray continuation byte matches no lead pattern and yields its own '?'.
            ++pos;
            return std::nullopt;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The min check rejects overlong forms such as C0 80 for NUL. Surrogates and values past
    // U+10FFFF are not characters.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += extra + 1;
    return cp;
}

char win_ansi_byte(char32_t cp) {
    // ASCII and U+00A0..U+00FF keep their value as the WinAnsi byte. Bytes 0x80–0x9F are found by
    // position in kWinAnsiHigh, and zero entries there never match.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i)
        if (metrics::kWinAnsiHigh[i] != 0 && metrics::kWinAnsiHigh[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string to_win_ansi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto cp = next_code_point(utf8, pos);
        out += cp ? win_ansi_byte(*cp) : '?';
    }
    return out;
}

double text_width(std::string_view utf8, double size, StandardFont font) {
    std::string bytes = to_win_ansi(utf8);
    const std::uint16_t* table = nullptr;
    double fallback = 556;
    switch (font) {
        case StandardFont::Courier:
        case StandardFont::CourierBold:
            // Courier faces are monospaced at 600 units per character. Example: 10 characters at
            // size 12 give 600×10×12/1000 = 72 points.
            return 600.0 * static_cast<double>(bytes.size()) * size / 1000.0;
        case StandardFont::TimesRoman: table = metrics::kTimesRoman, fallback = 500; break;
        case StandardFont::TimesBold: table = metrics::kTimesBold, fallback = 500; break;
        case StandardFont::HelveticaBold: table = metrics::kHelveticaBold; break;
        case StandardFont::Helvetica:
        case StandardFont::HelveticaOblique: table = metrics::kHelvetica; break;
    }
    double sum = 0;
    for (unsigned char c : bytes) {
        // The tables begin at byte 0x20. Control bytes and zero entries take the font's fallback
        // width.
        std::uint16_t w = c >= 0x20 ? table[c - 0x20] : 0;
        sum += w != 0 ? w : fallback;
    }
    return sum * size / 1000.0;
}

QPDFObjectHandle make_standard_font(QPDF& pdf, const char* base_font) {
    auto font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName(std::string("/") + base_font));
    font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    // Each call makes a new indirect object. Sharing one font object means reusing the returned
    // handle.
    return pdf.makeIndirectObject(font);
}

}  // namespace tavrel::engine
