// The installed default templates: what a fresh library shows.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "library_test_support.hpp"
#include "model/stamp_records.hpp"

using namespace tavrel;

namespace {

// Reads the default template file from the source tree and returns the raw text through text when
// asked. On a parse failure it records a failed expectation and returns an empty list, so the
// callers' loops do nothing.
std::vector<StampTemplate> load_defaults(std::string* text = nullptr) {
    const std::string content = tavrel::testing::read_file(TAVREL_SOURCE_DIR "/templates/default_stamps.json");
    if (text) *text = content;
    auto list = parse_template_list(content);
    EXPECT_TRUE(list.ok()) << list.error();
    return list.ok() ? list.value() : std::vector<StampTemplate>{};
}

}  // namespace

TEST(DefaultStamps, TenIdsInOrderWithTheirColours) {
    // The colours of the plain fallback appearance, as #rrggbb of round(component x 255).
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"paid", "#e6991a"},     {"void", "#e6334d"},     {"copy", "#8080b3"},       {"draft", "#999999"},
        {"final", "#339980"},    {"approved", "#33b366"}, {"received", "#4d99cc"},   {"for_review", "#cc8033"},
        {"cfo_approved", "#1a80cc"}, {"confidential", "#cc3333"},
    };
    std::string text;
    const auto defaults = load_defaults(&text);
    // The counts must match before the index loop, which would otherwise read past the shorter
    // list.
    ASSERT_EQ(defaults.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(defaults[i].id, expected[i].first);
        EXPECT_EQ(defaults[i].color, expected[i].second) << defaults[i].id;
        EXPECT_FALSE(defaults[i].name.empty());
    }
    // Writing the parsed list back must reproduce the file byte for byte, so the file carries no
    // extra fields or formatting of its own.
    EXPECT_EQ(text, write_indented(defaults));  // stored exactly as the program writes templates
}

TEST(DefaultStamps, DrawingsAreFramedTextInStandardFontsInsideTheCanvas) {
    const std::set<std::string> fonts = {"Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Courier",
                                         "Courier-Bold", "Times-Roman",    "Times-Bold"};
    const std::regex placeholder(R"(\{\{([^}]*)\}\})");
    for (const auto& t : load_defaults()) {
        SCOPED_TRACE(t.id);
        // Width, height and elements are optional in a template but required of every default;
        // without them the bounds below could not be checked.
        ASSERT_TRUE(t.width && t.height && t.elements);
        const double W = *t.width, H = *t.height;
        std::set<std::string> used;
        int frames = 0, texts = 0;
        for (const auto& e : *t.elements) {
            if (const auto* r = std::get_if<RectElement>(&e)) {
                // Frames are outlines: a fill would cover the page under the stamp.
                EXPECT_FALSE(r->fill.has_value());
                EXPECT_EQ(r->stroke, t.color);
                EXPECT_GT(r->strokeWidth.value_or(0), 0);
                EXPECT_GT(r->cornerRadius.value_or(0), 0);
                // Half of the stroke lies outside the rectangle's edge, so the frame with its
                // stroke must stay within 0..W and 0..H. With no stroke width set, half of 1 is
                // used.
                const double half = r->strokeWidth.value_or(1) / 2;
                EXPECT_GE(r->x - half, 0);
                EXPECT_GE(r->y - half, 0);
                EXPECT_LE(r->x + r->w + half, W);
                EXPECT_LE(r->y + r->h + half, H);
                ++frames;
            } else if (const auto* x = std::get_if<TextElement>(&e)) {
                EXPECT_TRUE(x->fontFamily && fonts.count(*x->fontFamily)) << x->content;
                EXPECT_EQ(x->color, t.color);
                EXPECT_GE(x->y, 0);
                // y plus 0.72 times the font size (12 when unset) must stay within the height; for
                // example, 14-point text at y 12 reaches 22.08.
                EXPECT_LE(x->y + 0.72 * x->fontSize.value_or(12), H);
                // Collects each name between double braces into used.
                for (std::sregex_iterator m(x->content.begin(), x->content.end(), placeholder), end; m != end; ++m)
                    used.insert((*m)[1]);
                ++texts;
            } else if (const auto* l = std::get_if<LineElement>(&e)) {
                EXPECT_EQ(l->stroke, t.color);
                // Line ends are checked against the canvas with no allowance for stroke width.
                for (double v : {l->x1, l->x2}) EXPECT_TRUE(v >= 0 && v <= W);
                for (double v : {l->y1, l->y2}) EXPECT_TRUE(v >= 0 && v <= H);
            }
        }
        EXPECT_GE(frames, 1);
        EXPECT_GE(texts, 1);
        // Every field is shown somewhere and every placeholder names a field.
        std::set<std::string> keys;
        for (const auto& f : t.fields) {
            keys.insert(f.key);
            EXPECT_TRUE(f.field_type == "text" || f.field_type == "date") << f.key;
        }
        // Equal sets mean every field is displayed and every placeholder refers to an existing
        // field; a repeated placeholder counts once.
        EXPECT_EQ(used, keys);
    }
}
