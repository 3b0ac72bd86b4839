// The default stamps drawn by the real engine and rendered by an independent reader
// (pdftoppm): each shows in its own colour on a white ground, with no dark or filled blocks.

#include <gtest/gtest.h>

#include <cstdlib>

#include "library_test_support.hpp"
#include "model/stamp_records.hpp"
#include "pdf_engine/stamp_writer.hpp"

using namespace tavrel;

namespace {

struct Rgb {
    int r, g, b;
};

struct Raster {
    int width = 0, height = 0;
    std::string pixels;
    Rgb at(int x, int y) const {
        const auto* p = reinterpret_cast<const unsigned char*>(pixels.data()) + (static_cast<std::size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

// Reads the binary PPM that pdftoppm writes (no comments in its header).
Raster read_ppm(const std::string& data) {
    Raster r;
    int maxval = 0, consumed = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &consumed) != 3) return {};
    r.pixels = data.substr(static_cast<std::size_t>(consumed) + 1);
    return r;
}

Rgb parse_colour(const std::string& hex) {
    return {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
            std::stoi(hex.substr(5, 2), nullptr, 16)};
}

}  // namespace

TEST(DefaultStampsRender, EachShowsInItsColourWithoutFilledAreas) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm not installed";
    auto defaults = parse_template_list(tavrel::testing::read_file(TAVREL_SOURCE_DIR "/templates/default_stamps.json"));
    ASSERT_TRUE(defaults.ok()) << defaults.error();

    // Two columns on the blank part of a letter page, fields filled as a user would.
    std::vector<SaveStamp> stamps;
    for (std::size_t i = 0; i < defaults->size(); ++i) {
        const auto& t = (*defaults)[i];
        SaveStamp s;
        s.template_id = t.id;
        s.template_name = t.name;
        s.page_index = 0;
        s.width = *t.width;
        s.height = *t.height;
        s.x = 40 + static_cast<double>(i % 2) * 290;
        s.y = 680 - static_cast<double>(i / 2) * 135 - s.height;
        for (const auto& f : t.fields) s.fields[f.key] = f.field_type == "date" ? "16/12/2026" : "Sample 42";
        s.color = t.color;
        s.elements = t.elements;
        stamps.push_back(std::move(s));
    }

    tavrel::testing::TempDir tmp;
    const auto pdf = tmp / "stamped.pdf";
    auto saved = save_stamped_pdf(TAVREL_CORPUS_DIR "/letter-minimal.pdf", pdf.string(), stamps);
    ASSERT_TRUE(saved.ok()) << saved.error();
    const std::string command = "pdftoppm -r 72 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + (tmp / "page").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Raster page = read_ppm(tavrel::testing::read_file(tmp / "page.ppm"));
    ASSERT_EQ(page.width, 612);
    ASSERT_EQ(page.height, 792);

    for (const auto& s : stamps) {
        SCOPED_TRACE(s.template_id);
        const Rgb want = parse_colour(*s.color);
        const int left = static_cast<int>(s.x), top = static_cast<int>(792 - s.y - s.height);
        int total = 0, white = 0, own_colour = 0, dark = 0;
        for (int y = top; y < top + static_cast<int>(s.height); ++y)
            for (int x = left; x < left + static_cast<int>(s.width); ++x) {
                const Rgb p = page.at(x, y);
                ++total;
                if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
                if (std::abs(p.r - want.r) < 40 && std::abs(p.g - want.g) < 40 && std::abs(p.b - want.b) < 40)
                    ++own_colour;
                if (p.r < 60 && p.g < 60 && p.b < 60) ++dark;
            }
        EXPECT_EQ(dark, 0);
        EXPECT_GT(own_colour, total / 20);  // frames and lettering in the stamp's colour
        EXPECT_GT(white, total / 2);        // an outline stamp, not a filled block
    }
}
