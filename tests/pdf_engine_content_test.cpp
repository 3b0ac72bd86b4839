// Content streams of the appearance builders: operator lines and number formats.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "pdf_engine/appearance_builders.hpp"
#include "pdf_engine/content_routines.hpp"
#include "pdf_engine/number_format.hpp"
#include "pdf_engine/standard_fonts.hpp"
#include "pdf_engine_test_support.hpp"

namespace tavrel::engine {
namespace {

using engine_test::make_stamp;
using engine_test::split_lines;
using engine_test::stream_text;
using Lines = std::vector<std::string>;

const char* kPngRgba2x2 =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFUlEQVR4nGP4z8DwHwgbGIA0CDAAAEPTCHnJFRwPAAAAAElFTkSuQmCC";
const char* kPngRgb1x1 =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGPgEpEDAABoAD1UCKP3AAAAAElFTkSuQmCC";
// Declares 10000 x 10000 pixels in a 60-byte file.
const char* kPngHuge =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAJxAAACcQCAIAAAA1LPVwAAAACUlEQVR4nGMAAAABAAFe/335AAAAAElFTkSuQmCC";

// Keeps the QPDF document alongside the form handle so the stream and its resources stay valid for
// as long as the test holds the result. The unique_ptr lets Built be returned by value without
// moving the document itself.
struct Built {
    std::unique_ptr<QPDF> pdf = std::make_unique<QPDF>();
    QPDFObjectHandle form;
    Lines lines;
};

// Each call starts a new empty document and a new image cache, so builds never share objects. A
// stamp with a non-empty element list goes through build_element_appearance. A stamp with no list,
// or an empty one, gets the fallback appearance instead.
Built build(const SaveStamp& stamp) {
    Built b;
    b.pdf->emptyPDF();
    ImageXObjectCache images(*b.pdf);
    b.form = stamp.elements && !stamp.elements->empty()
                 ? build_element_appearance(*b.pdf, stamp, *stamp.elements, images)
                 : build_fallback_appearance(*b.pdf, stamp);
    // The form's content stream text, split into lines, is what most tests below compare line by
    // line.
    b.lines = split_lines(stream_text(b.form));
    return b;
}

// The lines of the only element's block, without the appearance's own outer q/Q.
Lines element_block(const StampElement& e, double w = 200, double h = 80) {
    // The element is placed alone on a stamp that is 200 by 80 unless w and h are given. Element y
    // values are flipped against that height.
    auto lines = build(make_stamp(w, h, std::vector<StampElement>{e})).lines;
    EXPECT_GE(lines.size(), 2u);
    // Drops the first and last line, which are the appearance's own q and Q, and leaves the
    // element's block with its own q and Q.
    return Lines(lines.begin() + 1, lines.end() - 1);
}

TEST(PdfEngineNumbers, FixedPointRoundsTiesToEvenAndKeepsNegativeSign) {
    struct Case {
        double v;
        int decimals;
        const char* text;
    } cases[] = {
        {0.125, 2, "0.12"},   {0.375, 2, "0.38"},   {2.5, 0, "2"},         {-0.00001, 4, "-0.0000"},
        {-0.0, 4, "-0.0000"}, {1e-17, 6, "0.000000"}, {100, 4, "100.0000"}, {18, 1, "18.0"},
        {0.1843137, 3, "0.184"}, {-12.34567, 4, "-12.3457"},
    };
    // Streaming c.v names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(fixed(c.v, c.decimals), c.text) << c.v;
}

// single_real gives the shortest text: 780 has no decimal point, unlike fixed() above.
TEST(PdfEngineNumbers, SingleRealsAreWrittenShortest) {
    EXPECT_EQ(single_real(100.1).unparse(), "100.1");
    EXPECT_EQ(single_real(780).unparse(), "780");
    EXPECT_EQ(single_real(0.5).unparse(), "0.5");
}

// Six hex digits are accepted with or without leading '#' characters, even two of them, and in
// either case. Each pair is divided by 255, so 2f = 47 gives 47 / 255 = 0.184. Three-digit
// shorthand, a non-hex digit, words and the empty string all give no colour.
TEST(PdfEngineRoutines, ParseHexColor) {
    struct Case {
        const char* text;
        std::optional<std::array<const char*, 3>> rgb;
    } cases[] = {
        {"#2f7eda", {{"0.184", "0.494", "0.855"}}}, {"##FF0000", {{"1.000", "0.000", "0.000"}}},
        {"00ff00", {{"0.000", "1.000", "0.000"}}},  {"transparent", std::nullopt},
        {"none", std::nullopt},                     {"#fff", std::nullopt},
        {"#12345g", std::nullopt},                  {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto rgb = parse_hex_color(c.text);
        // ASSERT leaves the test on a presence mismatch, so the dereference below only runs when
        // both sides agree that a colour exists.
        ASSERT_EQ(rgb.has_value(), c.rgb.has_value()) << c.text;
        if (rgb) {
            EXPECT_EQ(fixed(rgb->r, 3), (*c.rgb)[0]);
            EXPECT_EQ(fixed(rgb->g, 3), (*c.rgb)[1]);
            EXPECT_EQ(fixed(rgb->b, 3), (*c.rgb)[2]);
        }
    }
}

// At size 1000, text_width returns the summed glyph widths in thousandths of the font size.
// Courier "abc" is 3 × 600 = 1800. Two characters add up, so "'`" is 191 + 333.
TEST(PdfEngineRoutines, TextWidthUsesStandardMetrics) {
    struct Case {
        const char* text;
        StandardFont font;
        double thousandths;
    } cases[] = {
        {" ", StandardFont::Helvetica, 278},     {"E", StandardFont::Helvetica, 667},
        {"F", StandardFont::Helvetica, 611},     {"i", StandardFont::Helvetica, 222},
        {"W", StandardFont::Helvetica, 944},     {"'`", StandardFont::Helvetica, 191 + 333},
        {" ", StandardFont::HelveticaBold, 278}, {"i", StandardFont::HelveticaBold, 278},
        {"W", StandardFont::HelveticaBold, 944}, {" ", StandardFont::TimesRoman, 250},
        {"W", StandardFont::TimesRoman, 944},    {" ", StandardFont::TimesBold, 250},
        {"W", StandardFont::TimesBold, 1000},    {"W", StandardFont::HelveticaOblique, 944},
        {"abc", StandardFont::Courier, 1800},
        // Characters beyond ASCII: real widths of their WinAnsi glyphs; "?" for the rest.
        {"\xC3\xBC", StandardFont::Helvetica, 556},         // ü
        {"\xE2\x82\xAC", StandardFont::TimesRoman, 500},    // €
        {"\xE2\x80\x94", StandardFont::Helvetica, 1000},    // em dash
        {"\xC3\xA9", StandardFont::Courier, 600},           // é: one WinAnsi byte
        {"\xE4\xB8\xAD", StandardFont::Helvetica, 556},     // 中 becomes "?"
    };
    // EXPECT_DOUBLE_EQ allows for the width being a product of doubles rather than an exact
    // integer.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(text_width(c.text, 1000, c.font), c.thousandths) << c.text;
}

// Each UTF-8 character becomes one WinAnsi byte: ü is 0xFC and € is 0x80. Characters outside
// WinAnsi, and bytes that are not valid UTF-8, become '?'.
TEST(PdfEngineRoutines, WinAnsiText) {
    EXPECT_EQ(to_win_ansi("M\xC3\xBCller \xE2\x82\xAC"), "M\xFCller \x80");
    EXPECT_EQ(to_win_ansi("\xE4\xB8\xAD!"), "?!");
    // The literal is split so that 'b' is not read as a further hex digit of \xFF.
    EXPECT_EQ(to_win_ansi("a\xFF" "b"), "a?b");  // malformed UTF-8
    EXPECT_EQ(to_win_ansi("a\nb"), "a\nb");
}

// The rotation is written as three cm operators: move to the pivot, turn, then move back. At 90
// degrees the matrix is 0 -1 1 0, which turns clockwise in PDF's y-up space.
TEST(PdfEngineRoutines, RotateAbout) {
    std::string out;
    rotate_about(out, 90, 100, 40);
    EXPECT_EQ(out,
              "1 0 0 1 100.0000 40.0000 cm\n0.000000 -1.000000 1.000000 0.000000 0 0 cm\n"
              "1 0 0 1 -100.0000 -40.0000 cm\n");
    out.clear();
    rotate_about(out, 180, 0, 0);
    // At 180 degrees, sin is a tiny non-zero double, so its sign appears as -0.000000 and
    // 0.000000.
    EXPECT_EQ(split_lines(out)[1], "-1.000000 -0.000000 0.000000 -1.000000 0 0 cm");
    // Negating a zero pivot gives -0.0, which fixed() prints with its sign.
    EXPECT_EQ(split_lines(out)[2], "1 0 0 1 -0.0000 -0.0000 cm");
    out.clear();
    // A zero angle and a missing angle both write nothing.
    rotate_about(out, 0, 5, 5);
    rotate_about(out, std::nullopt, 5, 5);
    EXPECT_EQ(out, "");
}

// With a height of 80, every y is flipped to 80 - y, so (10, 10) becomes 10 70. Extra pairs after
// M become l lines. Lower-case commands give no output. A number after Z is ignored. Output stops
// at the first unreadable token, and whatever was written before it stays.
TEST(PdfEngineRoutines, PathData) {
    struct Case {
        const char* d;
        Lines lines;
    } cases[] = {
        {"M 0 0 L 10 10 Z", {"0.0000 80.0000 m", "10.0000 70.0000 l", "h"}},
        {"M 0 0 10 10", {"0.0000 80.0000 m", "10.0000 70.0000 l"}},
        {"m 0 0 l 10 10", {}},
        {"M 0 0 L 10 10 Z 5", {"0.0000 80.0000 m", "10.0000 70.0000 l", "h"}},
        {"M 0 0 L #", {"0.0000 80.0000 m"}},
        {"M0,0C1,2,3,4,5,6", {"0.0000 80.0000 m", "1.0000 78.0000 3.0000 76.0000 5.0000 74.0000 c"}},
        {"M 1e5 2", {}},
        {"M 1.2.3 4 L -.5 +2.5", {"-0.5000 77.5000 l"}},
        {"M 0 0 H 10 V 10 L 5 5", {"0.0000 80.0000 m", "5.0000 75.0000 l"}},
        {"7 M . 1 2", {"1.0000 78.0000 m"}},
    };
    for (const auto& c : cases) {
        std::string out;
        write_path_data(out, c.d, 80);
        EXPECT_EQ(split_lines(out), c.lines) << c.d;
    }
}

// Spaces and commas are skipped before the number, and reading stops at the first character that
// cannot continue it: " ,-1.5" is 6 characters, so pos ends at 6.
TEST(PdfEngineRoutines, ReadPathNumber) {
    std::size_t pos = 0;
    EXPECT_EQ(read_path_number(" ,-1.5x", pos), -1.5);
    EXPECT_EQ(pos, 6u);
    pos = 0;
    EXPECT_EQ(read_path_number("-", pos), std::nullopt);
    EXPECT_EQ(pos, 1u);  // the lone sign stays consumed
    pos = 0;
    // Both dots are consumed even though no number comes out.
    EXPECT_EQ(read_path_number("..", pos), std::nullopt);
    EXPECT_EQ(pos, 2u);
}

// Builds a RectElement from its box, leaving fill, stroke and the other fields at their defaults.
RectElement rect(double x, double y, double w, double h) {
    RectElement r;
    r.x = x, r.y = y, r.w = w, r.h = h;
    return r;
}

// The top edge is flipped against the stamp height: y = 80 - 5 - 20 = 55 for the second case.
// Paint comes after the path: rg then f for fill only, and rg, RG, width, then B for fill and
// stroke.
TEST(PdfEngineElementAppearance, RectangleBlocks) {
    auto filled = rect(0, 0, 200, 80);
    filled.fill = "#ff0000";
    EXPECT_EQ(element_block(filled), (Lines{"q", "0.0000 0.0000 200.0000 80.0000 re", "1.000 0.000 0.000 rg", "f", "Q"}));

    auto both = rect(10, 5, 50, 20);
    both.fill = "#ffffff", both.stroke = "#000000", both.strokeWidth = 2;
    EXPECT_EQ(element_block(both), (Lines{"q", "10.0000 55.0000 50.0000 20.0000 re", "1.000 1.000 1.000 rg",
                                          "0.000 0.000 0.000 RG", "2.0000 w", "B", "Q"}));

    // A colour that is no #rrggbb is no paint: the frame of a new stamp is "transparent".
    auto frame = rect(0, 0, 200, 80);
    frame.fill = "transparent", frame.stroke = "#2f7eda";
    EXPECT_EQ(element_block(frame), (Lines{"q", "0.0000 0.0000 200.0000 80.0000 re", "0.184 0.494 0.855 RG",
                                           "1.0000 w", "S", "Q"}));
    // With neither fill nor stroke, the path is closed off with n, so nothing is painted.
    auto nothing = rect(0, 0, 200, 80);
    nothing.fill = "none", nothing.stroke = "";
    EXPECT_EQ(element_block(nothing), (Lines{"q", "0.0000 0.0000 200.0000 80.0000 re", "n", "Q"}));

    auto rounded = rect(0, 0, 200, 80);
    rounded.cornerRadius = 4, rounded.fill = "#000000";
    auto lines = element_block(rounded);
    EXPECT_EQ(lines[1], "4.0000 80.0000 m");
    EXPECT_EQ(lines[2], "196.0000 80.0000 l");
    EXPECT_EQ(lines[3], "198.2091 80.0000 200.0000 78.2091 200.0000 76.0000 c");
    EXPECT_EQ(lines[10], "h");
    EXPECT_EQ(lines[11], "0.000 0.000 0.000 rg");

    // The radius is limited to half the shorter side: min(100, 80 / 2) = 40.
    auto limited = rect(0, 0, 200, 80);
    limited.cornerRadius = 100;
    EXPECT_EQ(element_block(limited)[1], "40.0000 80.0000 m");  // half the height

    // The pivot is the centre, x + w / 2 = 10 and 80 - (y + h / 2) = 75.
    auto turned = rect(0, 0, 20, 10);
    turned.rotation = 90, turned.fill = "#000000";
    lines = element_block(turned);
    EXPECT_EQ(lines[1], "1 0 0 1 10.0000 75.0000 cm");  // about the rectangle's centre
}

// The ellipse is four Bézier quarters starting at (cx + rx, 80 - cy) = (60, 40). The control
// offsets are 0.5523 × 20 ≈ 11.0457 and 0.5523 × 10 ≈ 5.5228.
TEST(PdfEngineElementAppearance, EllipseLineAndPathBlocks) {
    EllipseElement e;
    e.cx = 50, e.cy = 40, e.rx = 10, e.ry = 20, e.stroke = "#000000";
    EXPECT_EQ(element_block(e), (Lines{"q", "60.0000 40.0000 m", "60.0000 51.0457 55.5228 60.0000 50.0000 60.0000 c",
                                       "44.4772 60.0000 40.0000 51.0457 40.0000 40.0000 c",
                                       "40.0000 28.9543 44.4772 20.0000 50.0000 20.0000 c",
                                       "55.5228 20.0000 60.0000 28.9543 60.0000 40.0000 c", "0.000 0.000 0.000 RG",
                                       "1.0000 w", "S", "Q"}));

    LineElement l;
    l.x1 = 0, l.y1 = 0, l.x2 = 10, l.y2 = 10;
    // Unlike the rectangle, a line writes its width before the path, and with no stroke colour set
    // no RG line is written.
    EXPECT_EQ(element_block(l), (Lines{"q", "1.0000 w", "0.0000 80.0000 m", "10.0000 70.0000 l", "S", "Q"}));
    // Opacity adds a /GS1 gs line at the very start of the block.
    l.stroke = "#ff0000", l.strokeWidth = 3, l.opacity = 0.5;
    EXPECT_EQ(element_block(l), (Lines{"q", "/GS1 gs", "1.000 0.000 0.000 RG", "3.0000 w", "0.0000 80.0000 m",
                                       "10.0000 70.0000 l", "S", "Q"}));
    l.stroke = "none";
    // end()[-2] is the line just before the block's closing Q.
    EXPECT_EQ(element_block(l).end()[-2], "n");

    PathElement p;
    p.d = "M 0 0 L 10 10 Z";
    p.fill = "#00ff00";
    p.rotation = 45;
    auto lines = element_block(p);
    EXPECT_EQ(lines[1], "1 0 0 1 0.0000 0.0000 cm");  // about the stamp's lower-left corner
    EXPECT_EQ(Lines(lines.begin() + 4, lines.end()),
              (Lines{"0.0000 80.0000 m", "10.0000 70.0000 l", "h", "0.000 1.000 0.000 rg", "f", "Q"}));
}

TEST(PdfEngineElementAppearance, TextBlocks) {
    TextElement t;
    t.x = 100, t.y = 20, t.content = "NEW STAMP", t.fontSize = 18, t.fontFamily = "Helvetica-Bold";
    t.align = "center";
    // Helvetica-Bold NEW STAMP: 722+667+944+278+667+611+722+833+667 = 6111; at 18 points
    // 109.998 wide, so x = 100 - 54.999; baseline 80 - 20 - 0.72 * 18 = 47.04.
    EXPECT_EQ(element_block(t),
              (Lines{"q", "BT", "/F2 18.0 Tf", "45.0010 47.0400 Td", "(NEW STAMP) Tj", "ET", "Q"}));

    TextElement esc;
    esc.content = "a(b)c\\d", esc.color = "#2f7eda", esc.align = "right", esc.x = 50;
    auto lines = element_block(esc);
    EXPECT_EQ(lines[1], "0.184 0.494 0.855 rg");
    EXPECT_EQ(lines[3], "/F1 12.0 Tf");
    EXPECT_EQ(lines[5], "(a\\(b\\)c\\\\d) Tj");

    // An unknown font family also falls back to F1.
    TextElement unknown;
    unknown.content = "x", unknown.color = "transparent", unknown.fontFamily = "Poppins";
    lines = element_block(unknown);
    EXPECT_EQ(lines[1], "BT");  // no colour: stays black
    EXPECT_EQ(lines[2], "/F1 12.0 Tf");

    TextElement utf8;
    utf8.content = "M\xC3\xBCller \xE2\x82\xAC \xE4\xB8\xAD";
    // Non-ASCII text goes through to_win_ansi, so 中 is written as '?'.
    EXPECT_EQ(element_block(utf8)[4], "(M\xFCller \x80 ?) Tj");
}

// {{key}} takes the matching field and {{name}} takes the third argument. A field called name
// overrides that argument, and unknown keys stay as written.
TEST(PdfEngineElementAppearance, PlaceholdersAreSubstituted) {
    EXPECT_EQ(substitute_placeholders("Hello {{client}} / {{name}} / {{missing}}", {{"client", "ACME"}}, "Invoice"),
              "Hello ACME / Invoice / {{missing}}");
    EXPECT_EQ(substitute_placeholders("{{name}}", {{"name", "field wins"}}, "Invoice"), "field wins");
}

// The first stamp has no text, yet the Font dictionary still lists F1; with no images or opacity,
// it has no XObject or ExtGState entries.
TEST(PdfEngineElementAppearance, ResourcesFontsStatesAndImages) {
    // No text: F1 Helvetica is still listed, with WinAnsi encoding; no XObject or ExtGState.
    auto plain = build(make_stamp(200, 80, std::vector<StampElement>{rect(0, 0, 10, 10)}));
    auto res = plain.form.getDict().getKey("/Resources");
    auto f1 = res.getKey("/Font").getKey("/F1");
    EXPECT_EQ(f1.getKey("/BaseFont").getName(), "/Helvetica");
    EXPECT_EQ(f1.getKey("/Encoding").getName(), "/WinAnsiEncoding");
    EXPECT_FALSE(res.hasKey("/XObject"));
    EXPECT_FALSE(res.hasKey("/ExtGState"));
    EXPECT_EQ(plain.form.getDict().getKey("/BBox").unparse(), "[ 0 0 200 80 ]");
    EXPECT_EQ(plain.form.getDict().getKey("/Subtype").getName(), "/Form");

    // Two opacity elements with the same 0.5 value still get separate GS1 and GS2 objects. The
    // unreadable and oversized pictures are skipped without using up a name, so good2 becomes Im2
    // and there is no Im3.
    auto faded1 = rect(0, 0, 5, 5), faded2 = rect(0, 0, 5, 5);
    faded1.opacity = 0.5, faded2.opacity = 0.5;
    ImageElement good1, bad, good2, huge;
    good1.src = kPngRgba2x2, bad.src = "data:image/png;base64,AAAA", good2.src = kPngRgb1x1, huge.src = kPngHuge;
    good1.w = good1.h = good2.w = good2.h = 10;
    auto stamp = make_stamp(100, 50, std::vector<StampElement>{faded1, faded2, good1, bad, huge, good2});
    auto built = build(stamp);
    res = built.form.getDict().getKey("/Resources");
    EXPECT_EQ(res.getKey("/ExtGState").getKeys(), (std::set<std::string>{"/GS1", "/GS2"}));
    EXPECT_EQ(res.getKey("/ExtGState").getKey("/GS1").getKey("/ca").getNumericValue(), 0.5);
    EXPECT_NE(res.getKey("/ExtGState").getKey("/GS1").getObjGen(), res.getKey("/ExtGState").getKey("/GS2").getObjGen());
    EXPECT_EQ(res.getKey("/XObject").getKeys(), (std::set<std::string>{"/Im1", "/Im2"}));
    std::string content = stream_text(built.form);
    // A 10 by 10 image at y 0 on a 50-high stamp is placed with its lower-left corner at 50 - 0 -
    // 10 = 40.
    EXPECT_NE(content.find("10.0000 0 0 10.0000 0.0000 40.0000 cm\n/Im1 Do\nQ\n"), std::string::npos);
    EXPECT_NE(content.find("/Im2 Do"), std::string::npos);
    EXPECT_EQ(content.find("/Im3"), std::string::npos);

    // The picture with alpha carries it as a soft mask; pixels are stored losslessly.
    auto im1 = res.getKey("/XObject").getKey("/Im1");
    EXPECT_EQ(im1.getDict().getKey("/Filter").getName(), "/FlateDecode");
    EXPECT_EQ(stream_text(im1), std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
    auto mask = im1.getDict().getKey("/SMask");
    ASSERT_TRUE(mask.isStream());
    EXPECT_EQ(stream_text(mask), std::string("\xFF\x80\xFF\x00", 4));
    EXPECT_FALSE(res.getKey("/XObject").getKey("/Im2").getDict().hasKey("/SMask"));
}

// One cache serves both builds, so the same picture used twice in one stamp, and again in a second
// appearance, refers to one image object.
TEST(PdfEngineElementAppearance, SharedPictureIsEmbeddedOnce) {
    QPDF pdf;
    pdf.emptyPDF();
    ImageXObjectCache images(pdf);
    ImageElement img;
    img.src = kPngRgb1x1, img.w = img.h = 5;
    auto stamp = make_stamp(10, 10, std::vector<StampElement>{img, img});
    auto a = build_element_appearance(pdf, stamp, *stamp.elements, images);
    auto b = build_element_appearance(pdf, stamp, *stamp.elements, images);
    auto xa = a.getDict().getKey("/Resources").getKey("/XObject");
    auto xb = b.getDict().getKey("/Resources").getKey("/XObject");
    EXPECT_EQ(xa.getKey("/Im1").getObjGen(), xa.getKey("/Im2").getObjGen());
    EXPECT_EQ(xa.getKey("/Im1").getObjGen(), xb.getKey("/Im1").getObjGen());
}

// The turn pivots on the stamp centre (100, 40). The box then spans 100 ± 80 / 2 across and 40 ±
// 200 / 2 up and down, which gives 60 -60 140 140.
TEST(PdfEngineElementAppearance, StampRotationTurnsAboutCentreAndWidensBox) {
    auto stamp = make_stamp(200, 80, std::vector<StampElement>{rect(0, 0, 200, 80)});
    stamp.rotation = 90;
    auto built = build(stamp);
    EXPECT_EQ(built.lines[1], "1 0 0 1 100.0000 40.0000 cm");
    EXPECT_EQ(built.lines[2], "0.000000 -1.000000 1.000000 0.000000 0 0 cm");
    // The turned stamp is 80 wide and 200 tall around the same centre.
    EXPECT_EQ(built.form.getDict().getKey("/BBox").unparse(), "[ 60 -60 140 140 ]");
}

// The fallback draws a white fill with the stamp colour as the 2-wide border, then centred bold
// text. The text colour is the stamp colour times 0.6: 0.184 × 0.6 ≈ 0.111. Centring gives x =
// (200 - 45.232) / 2 ≈ 77.38.
TEST(PdfEngineFallbackAppearance, Layouts) {
    auto stamp = make_stamp(200, 80);
    stamp.color = "#2f7eda";
    auto lines = build(stamp).lines;
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 7),
              (Lines{"q", "1 1 1 rg", "0.184 0.494 0.855 RG", "2 w", "0 0 200.00 80.00 re", "B", "BT"}));
    EXPECT_EQ(lines[7], "0.111 0.296 0.513 rg");
    EXPECT_EQ(lines[8], "/F1 22 Tf");
    // Helvetica-Bold "Test": 611+556+556+333 = 2056 → 45.232 wide at 22 points.
    EXPECT_EQ(lines[9], "77.38 29.00 Td");
    EXPECT_EQ(lines[10], "(Test) Tj");

    // An unreadable colour falls back to a colour chosen from template_id. "approved" gives 0.2
    // 0.7 0.4, and the id tried here gives 0.5 0.3 0.8.
    stamp.color = "not a colour";
    stamp.template_id = "approved";
    EXPECT_EQ(build(stamp).lines[2], "0.200 0.700 0.400 RG");
    stamp.color.reset();
    stamp.template_id = "someone-else";
    EXPECT_EQ(build(stamp).lines[2], "0.500 0.300 0.800 RG");

    // With a template name, the title is written at 14 points at (8, 60) with its parentheses
    // escaped. Each field with a value follows at 9 points, 14 points lower each time. The empty
    // field is left out.
    stamp.template_name = "A (b)";
    stamp.fields = {{"client", "ACME"}, {"empty", ""}, {"no", "42"}};
    lines = build(stamp).lines;
    EXPECT_EQ(Lines(lines.begin() + 8, lines.end()),
              (Lines{"/F1 14 Tf", "8 60.00 Td", "(A \\(b\\)) Tj", "/F1 9 Tf", "0 -14 Td", "(client: ACME) Tj",
                     "0 -14 Td", "(no: 42) Tj", "ET", "Q"}));
    auto built = build(stamp);
    auto font = built.form.getDict().getKey("/Resources").getKey("/Font").getKey("/F1");
    // In the fallback, F1 is Helvetica-Bold, unlike the element appearance where F1 is Helvetica.
    EXPECT_EQ(font.getKey("/BaseFont").getName(), "/Helvetica-Bold");
}

}  // namespace
}  // namespace tavrel::engine
