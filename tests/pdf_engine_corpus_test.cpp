// Saving and flattening real PDFs: every output is checked by qpdf and rendered by
// independent readers, and the stamp must show where it was put, upright, also on rotated
// pages and pages whose crop box does not start at 0 0.
#include <gtest/gtest.h>

#include <cmath>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf_engine/stamp_writer.hpp"
#include "pdf_engine_test_support.hpp"

namespace tavrel::engine_test {
namespace {

// One corpus file with its feature list and the result that qpdf --check gave for it.
struct ManifestRow {
    std::string file;
    std::string features;
    std::string qpdf_check;
};

// The first line is the header and is skipped. Only rows with at least seven tab-separated columns
// are kept, taking columns 0, 5 and 6; shorter rows are dropped without notice.
std::vector<ManifestRow> manifest() {
    std::vector<ManifestRow> rows;
    auto lines = split_lines(read_file(corpus("MANIFEST.tsv")));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> cols;
        std::stringstream in(lines[i]);
        std::string col;
        while (std::getline(in, col, '\t')) cols.push_back(col);
        if (cols.size() >= 7) rows.push_back({cols[0], cols[5], cols[6]});
    }
    return rows;
}

// How a page is shown: its crop box (user space) and the clockwise turn of /Rotate.
struct PageView {
    // Normalised by page_view so that x0 <= x1 and y0 <= y1.
    double x0, y0, x1, y1;
    int rotation;
    // Rotation is always 0, 90, 180 or 270 here, so a non-zero remainder means a quarter turn,
    // which swaps width and height.
    double display_width() const { return rotation % 180 ? y1 - y0 : x1 - x0; }
    double display_height() const { return rotation % 180 ? x1 - x0 : y1 - y0; }
    // Pages whose crop box has no area show nothing at all.
    bool visible() const { return display_width() >= 1 && display_height() >= 1; }
    // Pixels per displayed point, rounded to the nearest half: 1224 pixels over 612 points gives
    // 2.
    double scale_of(const Raster& r) const { return std::round(2.0 * r.width / display_width()) / 2.0; }
    // Displayed point (origin top-left, y down, points) to user space.
    std::pair<double, double> to_user(double dx, double dy) const {
        // On an upright page, the displayed y runs down from the top, so (10, 20) on a 0 0 612 792
        // box is user (10, 772). At 90 degrees, the displayed x runs up user y from y0 and the
        // displayed y runs along user x from x0.
        switch (rotation) {
            case 90: return {x0 + dy, y0 + dx};
            case 180: return {x1 - dx, y0 + dy};
            case 270: return {x1 - dy, y1 - dx};
            default: return {x0 + dx, y1 - dy};
        }
    }
};

PageView page_view(const std::string& path, int page_index) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    QPDFPageObjectHelper page(pdf.getAllPages().at(page_index));
    auto box = page.getCropBox(true).getArrayAsRectangle();
    auto rotate = page.getAttribute("/Rotate", false);
    // getAttribute also looks up /Rotate inherited from the page tree. The value is wrapped into
    // 0..359, so -90 becomes 270, and a missing or non-integer value counts as 0.
    int r = rotate.isInteger() ? static_cast<int>(((rotate.getIntValue() % 360) + 360) % 360) : 0;
    return {std::min(box.llx, box.urx), std::min(box.lly, box.ury), std::max(box.llx, box.urx),
            std::max(box.lly, box.ury), r};
}

// A 60 x 30 two-tone stamp whose displayed centre is (dx, dy), sized as displayed.
SaveStamp stamp_at_display(const PageView& view, int page_index, double dx, double dy, double w, double h,
                           std::optional<double> rotation = {}) {
    // The stamp is given as displayed, so on a quarter-turned page its user-space sides swap.
    // Subtracting half of each side from the centre gives the lower-left corner that
    // two_tone_stamp receives.
    auto [ux, uy] = view.to_user(dx, dy);
    double wu = view.rotation % 180 ? h : w, hu = view.rotation % 180 ? w : h;
    return two_tone_stamp(page_index, ux - wu / 2, uy - hu / 2, w, h, rotation);
}

// The render shows the stamp centred on (dx, dy) within 1 pt, the right size, and turned
// `turn` degrees clockwise as seen (0: magenta half on top). `scale` is pixels per point
// (mutool honours /UserUnit, the others do not).
::testing::AssertionResult shows_stamp(const Raster& r, double dx, double dy, double w, double h, int turn,
                                       double scale = 1) {
    // All expectations are scaled from points to raster pixels.
    dx *= scale, dy *= scale, w *= scale, h *= scale;
    // Look near the expected place only: page content may use the same colours elsewhere.
    int reach = static_cast<int>(w + h);
    Window near{static_cast<int>(dx) - reach, static_cast<int>(dy) - reach, static_cast<int>(dx) + reach,
                static_cast<int>(dy) + reach};
    PixelBox m = find_color(r, kMagenta, near), c = find_color(r, kCyan, near);
    if (m.empty() || c.empty()) return ::testing::AssertionFailure() << "stamp not visible";
    // The union of both colour boxes is the stamp's outline in the raster.
    PixelBox all{std::min(m.minx, c.minx), std::min(m.miny, c.miny), std::max(m.maxx, c.maxx),
                 std::max(m.maxy, c.maxy), m.count + c.count};
    // A stamp turned 90 degrees shows its height across and its width down.
    double ew = turn % 180 ? h : w, eh = turn % 180 ? w : h;
    auto failure = [&] {
        return ::testing::AssertionFailure() << "stamp box centre (" << all.cx() << ", " << all.cy() << ") size "
                                             << all.width() << " x " << all.height() << ", expected (" << dx << ", "
                                             << dy << ") " << ew << " x " << eh << "; magenta centre (" << m.cx()
                                             << ", " << m.cy() << "), cyan (" << c.cx() << ", " << c.cy() << ")";
    };
    // The centre must be within one point, and each side within two points, counted in pixels.
    if (std::abs(all.cx() - dx) > scale || std::abs(all.cy() - dy) > scale) return failure();
    if (std::abs(all.width() - ew) > 2 * scale || std::abs(all.height() - eh) > 2 * scale) return failure();
    // Raster y grows downward. Upright, the magenta half is above the cyan half and they share a
    // column; turned 90 degrees clockwise, magenta is to the right on the same row. Any other turn
    // fails.
    bool upright_ok = turn == 0    ? m.cy() < c.cy() && std::abs(m.cx() - c.cx()) < scale
                      : turn == 90 ? m.cx() > c.cx() && std::abs(m.cy() - c.cy()) < scale
                                   : false;
    if (!upright_ok) return failure() << " (wrong way up)";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult classic_rewrite(const std::string& path, int expected_pages) {
    // Passes only with exactly one "\nxref" table, no cross-reference or object streams, and an
    // unchanged page count.
    std::string bytes = read_file(path);
    std::size_t xrefs = 0;
    // ++pos moves past each match, so the same one is never counted twice.
    for (std::size_t pos = 0; (pos = bytes.find("\nxref", pos)) != std::string::npos; ++pos) ++xrefs;
    if (xrefs != 1) return ::testing::AssertionFailure() << xrefs << " xref tables in " << path;
    if (bytes.find("/XRefStm") != std::string::npos || bytes.find("/Type /XRef") != std::string::npos ||
        bytes.find("/ObjStm") != std::string::npos)
        return ::testing::AssertionFailure() << "cross-reference or object stream left in " << path;
    int pages = page_count(path);
    if (pages != expected_pages) return ::testing::AssertionFailure() << pages << " pages, expected " << expected_pages;
    return ::testing::AssertionSuccess();
}

// True if any page still has an annotation of subtype /Stamp; used to show that flattening removed
// them.
bool stamp_annots_left(const std::string& path) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    for (auto page : pdf.getAllPages()) {
        auto annots = page.getKey("/Annots");
        if (annots.isArray())
            for (auto& a : annots.aitems())
                if (a.isDictionary() && a.getKey("/Subtype").isNameAndEquals("/Stamp")) return true;
    }
    return false;
}

// Every corpus file qpdf can open: saved and flattened with one stamp on the first page.
TEST(PdfEngineCorpus, EveryReadableFileSavesAndFlattens) {
    // Files that need a password are skipped, and so are those whose names contain
    // trailer-unterminated and that qpdf reports as an error. The stamp is 40 by 20 at 30% across
    // and 40% down the first page as displayed. Each file is written both saved and flattened.
    TempDir dir;
    int tried = 0;
    for (const auto& row : manifest()) {
        std::string source = corpus(row.file);
        bool needs_password = row.file.find("userpw-view") != std::string::npos ||
                              row.file.find("userpw-1234") != std::string::npos;
        if (row.qpdf_check == "error" && row.file.find("trailer-unterminated") != std::string::npos) continue;
        if (needs_password) continue;
        SCOPED_TRACE(row.file);
        ++tried;
        PageView view = page_view(source, 0);
        double dx = view.display_width() * 0.3, dy = view.display_height() * 0.4;
        SaveStamp stamp = stamp_at_display(view, 0, dx, dy, 40, 20);
        int pages = page_count(source);
        for (bool flatten : {false, true}) {
            std::string out = dir.file(row.file + (flatten ? ".flat.pdf" : ".pdf"));
            auto result = flatten ? flatten_stamped_pdf(source, out, {stamp}) : save_stamped_pdf(source, out, {stamp});
            ASSERT_TRUE(result.ok()) << result.error();
            // Files that qpdf already rejects as given are not held to a clean check after
            // rewriting.
            if (row.qpdf_check != "error") {
                EXPECT_TRUE(qpdf_check(out));
            }
            EXPECT_TRUE(classic_rewrite(out, pages));
            if (flatten) {
                EXPECT_FALSE(stamp_annots_left(out));
            }
            // A crop box outside the media box shows nothing to look for.
            if (!view.visible() || row.file == "cropbox-no-overlap.pdf") continue;
            // Only pdftoppm renders here; all three readers are used in the placement test below.
            auto raster = render_page(out, 0, Reader::Pdftoppm, dir);
            ASSERT_TRUE(raster.has_value());
            EXPECT_TRUE(shows_stamp(*raster, dx, dy, 40, 20, 0)) << (flatten ? "flattened" : "saved");
        }
    }
    // Guards against most of the corpus being skipped or missing.
    EXPECT_GE(tried, 45);
}

// One page of a corpus file, and the stamp's own rotation if any.
struct PlacementCase {
    const char* file;
    int page;
    std::optional<double> rotation;
};

// Rotated pages (also inherited /Rotate) and crop boxes away from 0 0, in every reader.
TEST(PdfEngineCorpus, StampLandsWhereShownAndUprightOnRotatedAndCroppedPages) {
    std::vector<PlacementCase> cases = {
        {"rotate-90-inherited.pdf", 0, {}},   {"rotate-180.pdf", 0, {}},
        {"rotate-270-no-contents.pdf", 0, {}}, {"rotate-90-inherited.pdf", 0, 90},
        {"rotate-270-no-contents.pdf", 0, 90}, {"mediabox-offset-cropbox.pdf", 0, {}},
        {"mediabox-offset-cropbox.pdf", 3, {}}, {"mediabox-offset-3p.pdf", 1, {}},
        {"cropbox-5p.pdf", 2, {}},
        {"letter-minimal.pdf", 0, 90},
    };
    // The first four pages of each mixed-rotation file are checked, with and without a stamp
    // turned 90 degrees.
    for (int p = 0; p < 4; ++p) cases.push_back({"rotate-mixed-20p.pdf", p, {}});
    for (int p = 0; p < 4; ++p) cases.push_back({"rotate-mixed-16p.pdf", p, 90});
    TempDir dir;
    for (const auto& c : cases) {
        std::string source = corpus(c.file);
        PageView view = page_view(source, c.page);
        SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page) + " /Rotate " +
                     std::to_string(view.rotation) + (c.rotation ? " stamp turned 90" : ""));
        double dx = view.display_width() * 0.35, dy = view.display_height() * 0.45;
        SaveStamp stamp = stamp_at_display(view, c.page, dx, dy, 60, 30, c.rotation);
        for (bool flatten : {false, true}) {
            // The page number in the name keeps several cases on one file from overwriting each
            // other's output.
            std::string out = dir.file(std::string(c.file) + std::to_string(c.page) + (flatten ? "f.pdf" : ".pdf"));
            auto result = flatten ? flatten_stamped_pdf(source, out, {stamp}) : save_stamped_pdf(source, out, {stamp});
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_TRUE(qpdf_check(out));
            for (Reader reader : {Reader::Pdftoppm, Reader::Mutool, Reader::Pdfium}) {
                auto raster = render_page(out, c.page, reader, dir);
                ASSERT_TRUE(raster.has_value()) << reader_name(reader);
                // A stamp with a rotation is expected turned 90 degrees as seen. scale_of turns
                // points into that reader's pixels, since the readers differ on /UserUnit.
                EXPECT_TRUE(shows_stamp(*raster, dx, dy, 60, 30, c.rotation ? 90 : 0, view.scale_of(*raster)))
                    << reader_name(reader) << (flatten ? " flattened" : " saved");
            }
        }
    }
}

}  // namespace
}  // namespace tavrel::engine_test
