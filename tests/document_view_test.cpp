// Document description, page and thumbnail images, through the command functions and the
// real tavrel-cli, on corpus PDFs.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/pdf/document_view.hpp"
#include "commands/pdf/page_geometry.hpp"
#include "commands/pdf/pdfium_document.hpp"
#include "commands/pdf/pdfium_library.hpp"
#include "document_test_support.hpp"

namespace tavrel::test {
namespace {

// The path is inserted verbatim between quotes, so it must be a path that needs no JSON escaping.
std::string path_arg(const std::string& path) { return R"({"path":")" + path + R"("})"; }
// index and scale are spliced in as raw JSON tokens, so callers pass them already formatted, for
// example "0" and "1.5".
std::string page_arg(const std::string& path, const std::string& index, const std::string& scale) {
    return R"({"path":")" + path + R"(","pageIndex":)" + index + R"(,"scale":)" + scale + "}";
}

TEST(OpenPdfDirect, JsonFormThroughTheCli) {
    const std::string path = corpus("multipage-pdflatex-4p-xref-stream.pdf");
    // invoke takes the command name and one JSON argument object; on success the JSON description
    // is printed to stdout.
    auto r = run_cli({"invoke", "open_pdf_direct", path_arg(path)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // A4 as 595.276 × 841.89 points, widened from single precision.
    const std::string page0 =
        R"({"index":0,"width":595.2760009765625,"height":841.8900146484375,"rotation":0,)"
        R"("crop_box":[0.0,0.0,595.2760009765625,841.8900146484375]})";
    // rfind(..., 0) == 0 tests for a prefix. The output must start with the path, the count and
    // the complete first page entry followed by a comma, because more pages follow.
    EXPECT_EQ(r.out.rfind(R"({"path":")" + path + R"(","page_count":4,"pages":[)" + page0 + ",", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(R"("index":3,)"), std::string::npos);
    // chomp removes the CLI's trailing newline before the suffix is checked.
    EXPECT_TRUE(chomp(r.out).ends_with(R"(}],"has_digital_signatures":false})")) << r.out;
}

TEST(OpenPdfDirect, LetterWidthsAreWholeNumbers) {
    // Called in-process here; whole-number sizes are still written with a .0, as in 612.0.
    auto info = open_pdf_direct(corpus("letter-minimal.pdf"));
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(json::dump_compact(to_json(info->pages.at(0))),
              R"({"index":0,"width":612.0,"height":792.0,"rotation":0,"crop_box":[0.0,0.0,612.0,792.0]})");
}

// Both files use an empty user password and open without one being supplied. The RC4 file is also
// rendered to show that decryption reaches the page content.
TEST(OpenPdfDirect, EncryptedWithEmptyUserPasswordOpens) {
    auto info = open_pdf_direct(corpus("encrypted-aes128-30p.pdf"));
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->page_count, 30u);
    auto rc4 = open_pdf_direct(corpus("encrypted-rc4-empty-userpw.pdf"));
    ASSERT_TRUE(rc4.ok()) << rc4.error();
    EXPECT_TRUE(decode_png_answer(get_thumbnail(corpus("encrypted-rc4-empty-userpw.pdf"), 0).value()));
}

TEST(OpenPdfDirect, SignedDocumentOpensNormally) {
    auto info = open_pdf_direct(corpus("signed-reason.pdf"));
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_TRUE(info->has_digital_signatures);
    EXPECT_EQ(info->page_count, 1u);
    EXPECT_TRUE(decode_png_answer(get_thumbnail(corpus("signed-reason.pdf"), 0).value()));
    auto plain = open_pdf_direct(corpus("letter-minimal.pdf"));
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain->has_digital_signatures);
}

TEST(OpenPdfDirect, PageEnumerationStopsAtTheFirstPageThatCannotBeFound) {
    // PDFium counts one page here but cannot find its dictionary.
    auto info = open_pdf_direct(corpus("broken-bad-object-offsets.pdf"));
    ASSERT_TRUE(info.ok()) << info.error();
    // The count reported is the number of pages actually enumerated, so it matches pages.size()
    // rather than the one page PDFium claims.
    EXPECT_EQ(info->page_count, 0u);
    EXPECT_TRUE(info->pages.empty());
}

TEST(OpenPdfDirect, Errors) {
    TempDir dir;
    write_text(dir / "notes.pdf", "just some text, no PDF here\n");
    // Each bad input must give the same open error from open_pdf_direct and from get_page, and
    // never a page-level message.
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {(dir / "missing.pdf").string(), "Failed to open PDF: No such file or directory"},
        {dir.path().string(), "Failed to open PDF: Is a directory"},
        {(dir / "notes.pdf").string(), "Failed to open PDF: File not in PDF format or corrupted"},
        {corpus("encrypted-userpw-1234.pdf"), "Failed to open PDF: Password required or incorrect password"},
        {corpus("encrypted-aes256-userpw-view.pdf"), "Failed to open PDF: Password required or incorrect password"},
    };
    for (const auto& c : cases) {
        auto info = open_pdf_direct(c.path);
        ASSERT_FALSE(info.ok()) << c.path;
        EXPECT_EQ(info.error(), c.error);
        auto page = get_page(c.path, 0, 1.0);
        ASSERT_FALSE(page.ok()) << c.path;
        EXPECT_EQ(page.error(), c.error);
    }
}

// Every corpus file, through the real program: a description or an open error, never a crash,
// and a first-page thumbnail or an error with one of the fixed prefixes.
TEST(OpenPdfDirect, WholeCorpusAnswersWithoutCrashing) {
    // The order of directory_iterator is unspecified, so each file is checked on its own.
    for (const auto& entry : fs::directory_iterator(TAVREL_CORPUS_DIR)) {
        if (entry.path().extension() != ".pdf") continue;
        const std::string path = entry.path().string();
        auto open = run_cli({"invoke", "open_pdf_direct", path_arg(path)});
        // Exit code 1 is a reported failure. Anything else, including -1 from a crash, fails the
        // test.
        ASSERT_TRUE(open.exit_code == 0 || open.exit_code == 1) << path;
        if (open.exit_code == 1) {
            EXPECT_EQ(open.err.rfind("Failed to open PDF: ", 0), 0u) << path << ": " << open.err;
            continue;
        }
        // A thumbnail is requested only for files that opened. A failure is allowed, but its
        // message must carry one of the two fixed prefixes.
        auto thumb = run_cli({"invoke", "get_thumbnail", R"({"path":")" + path + R"(","pageIndex":0})"});
        ASSERT_TRUE(thumb.exit_code == 0 || thumb.exit_code == 1) << path;
        if (thumb.exit_code == 0)
            EXPECT_TRUE(decode_png_answer(thumb.out)) << path;
        else
            EXPECT_TRUE(thumb.err.rfind("Failed to get page 0: ", 0) == 0 ||
                        thumb.err.rfind("Failed to render page: ", 0) == 0)
                << path << ": " << thumb.err;
    }
}

TEST(PageImages, PixelSizes) {
    struct Case {
        const char* file;
        double scale;  // < 0: thumbnail
        std::uint32_t width, height;
    } cases[] = {
        {"letter-minimal.pdf", -1, 122, 158},                      // 612 × 792 at 0.2
        {"multipage-pdflatex-4p-xref-stream.pdf", -1, 119, 168},  // 595.276 × 841.89 at 0.2
        {"letter-minimal.pdf", 1.5, 918, 1188},
        {"letter-minimal.pdf", 1.0, 612, 792},
        {"rotate-90-inherited.pdf", 1.0, 792, 612},    // displayed turned
        {"mediabox-offset-cropbox.pdf", 2.0, 200, 200},  // crop box 100 × 100
    };
    for (const auto& c : cases) {
        // A thumbnail uses scale 0.2 and truncates, so 612 × 0.2 = 122.4 gives 122 and 792 × 0.2 =
        // 158.4 gives 158.
        auto answer = c.scale < 0 ? get_thumbnail(corpus(c.file), 0) : get_page(corpus(c.file), 0, c.scale);
        ASSERT_TRUE(answer.ok()) << c.file << ": " << answer.error();
        auto image = decode_png_answer(answer.value());
        ASSERT_TRUE(image) << c.file;
        EXPECT_EQ(image->width, c.width) << c.file << " at " << c.scale;
        EXPECT_EQ(image->height, c.height) << c.file << " at " << c.scale;
    }
}

TEST(PageImages, ThroughTheCliDecodesToTheRightPng) {
    auto r = run_cli({"invoke", "get_page", page_arg(corpus("letter-minimal.pdf"), "0", "1.5")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.out.front(), '"');  // a bare Base64 string, no data-URL prefix
    EXPECT_EQ(r.out.find("data:"), std::string::npos);
    auto image = decode_png_answer(r.out);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 918u);
    EXPECT_EQ(image->height, 1188u);
}

// Rendering shows the page on white, opaque, with its content and its existing annotations.
TEST(PageImages, ContentAndAnnotationsAreDrawnOnWhite) {
    auto blank = decode_png_answer(get_page(corpus("no-contents.pdf"), 0, 0.25).value());
    ASSERT_TRUE(blank);
    // A page with no content at scale 0.25 must be pure white, with every channel including alpha
    // at 255. ASSERT stops at the first wrong byte.
    for (std::size_t i = 0; i < blank->pixels.size(); ++i) ASSERT_EQ(blank->pixels[i], 255) << "byte " << i;

    // A page with no content stream whose only marking is a stamp annotation with an appearance.
    auto stamped = decode_png_answer(get_page(corpus("annots-stamp-red.pdf"), 0, 1.0).value());
    ASSERT_TRUE(stamped);
    std::size_t reddish = 0, opaque = 0;
    // Steps of 4 move one RGBA pixel at a time.
    for (std::size_t i = 0; i < stamped->pixels.size(); i += 4) {
        const auto* px = &stamped->pixels[i];
        if (px[0] > 150 && px[1] < 100 && px[2] < 100) ++reddish;  // R first: RGBA, not BGRA
        if (px[3] == 255) ++opaque;
    }
    // More than 100 red pixels shows that the stamp's appearance was drawn. Every pixel being
    // opaque shows that the white background fills the whole bitmap.
    EXPECT_GT(reddish, 100u);
    EXPECT_EQ(opaque, stamped->pixels.size() / 4);
}

TEST(PageImages, Errors) {
    const std::string letter = corpus("letter-minimal.pdf");
    struct Case {
        std::uint64_t index;
        double scale;
        std::string error;
    } cases[] = {
        {1, 1.0, "Failed to get page 1: Page not found or content error"},  // index == page_count
        // 65536 would select page 0 if narrowed to 16 bits.
        {65536, 1.0, "Failed to get page 65536: Page not found or content error"},
        {0, 0.0, "Failed to render page: cannot render into a 0 x 0 pixel bitmap"},
        {0, -1.0, "Failed to render page: cannot render into a -612 x -792 pixel bitmap"},
        {0, std::nan(""), "Failed to render page: cannot render into a 0 x 0 pixel bitmap"},
    };
    // A scale of 0 or NaN yields a 0 × 0 extent and a scale of -1 yields negative extents. Each
    // must fail with the pixel size named in the message.
    for (const auto& c : cases) {
        auto r = get_page(letter, c.index, c.scale);
        ASSERT_FALSE(r.ok()) << c.index << " " << c.scale;
        EXPECT_EQ(r.error(), c.error);
    }
    // A crop box that misses the media box leaves nothing to show.
    auto empty = get_page(corpus("cropbox-no-overlap.pdf"), 0, 1.0);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "Failed to render page: cannot render into a 0 x 0 pixel bitmap");
}

// A document of `pages` empty pages: the first 100 × 100 points, the others 200 × 200, in a
// two-level page tree.
void write_many_page_pdf(const fs::path& file, int pages) {
    // Each intermediate Pages node holds up to 256 pages. nodes is a ceiling division: 65537 pages
    // gives 257 nodes, and the last node holds one page.
    const int per_node = 256;
    const int nodes = (pages + per_node - 1) / per_node;
    std::vector<std::string> objects;  // object i + 1
    // Objects are numbered as follows: 1 is the catalog, 2 the root Pages, 3 to 2+nodes the
    // intermediate nodes, and one object per page starting at first_page.
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int n = 0; n < nodes; ++n) kids += std::to_string(3 + n) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    const int first_page = 3 + nodes;
    for (int n = 0; n < nodes; ++n) {
        std::string node_kids;
        int count = 0;
        // The min bounds the last, partial node, and count records how many kids that node really
        // lists.
        for (int p = n * per_node; p < std::min(pages, (n + 1) * per_node); ++p, ++count)
            node_kids += std::to_string(first_page + p) + " 0 R ";
        objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + node_kids + "] /Count " + std::to_string(count) +
                          " >>");
    }
    for (int p = 0; p < pages; ++p)
        objects.push_back("<< /Type /Page /Parent " + std::to_string(3 + p / per_node) + " 0 R /MediaBox [0 0 " +
                          (p == 0 ? "100 100" : "200 200") + "] >>");
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is recorded before the object is appended; these offsets fill
        // the cross-reference table.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // Entry 0 is the head of the free list, and /Size counts it too, hence objects.size() + 1.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (auto off : offsets) {
        // Each entry is 20 bytes: a ten-digit offset, a five-digit generation, n, and a space and
        // newline. This fits in line[32] with the terminator.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    write_text(file, out);
}

// Page indexes pass PDFium as 16-bit quantities; past that they would wrap to page 0.
TEST(PageImages, IndexesPastSixteenBitsAreRefusedNotWrapped) {
    TempDir dir;
    const fs::path file = dir / "many.pdf";
    // 65537 pages is one more than a 16-bit index can address.
    write_many_page_pdf(file, 65537);
    auto info = open_pdf_direct(file.string());
    ASSERT_TRUE(info.ok()) << info.error();
    // The description stops at 65536 pages even though /Count declares 65537.
    EXPECT_EQ(info->page_count, 65536u);  // every described page can be shown
    ASSERT_EQ(info->pages.size(), 65536u);
    EXPECT_EQ(info->pages.front().width, 100.0f);
    EXPECT_EQ(info->pages.back().width, 200.0f);
    EXPECT_EQ(info->pages.back().index, 65535u);

    auto last = get_thumbnail(file.string(), 65535);
    ASSERT_TRUE(last.ok()) << last.error();
    // Page 65535 is 200 points wide, so at thumbnail scale 0.2 it is 40 pixels wide. A wrap to
    // page 0 would give 20.
    EXPECT_EQ(decode_png_answer(last.value())->width, 40u);
    auto past = get_thumbnail(file.string(), 65536);
    ASSERT_FALSE(past.ok());
    // Index 65536 would reach page 0 if it were narrowed to 16 bits; it must fail instead.
    EXPECT_EQ(past.error(), "Failed to get page 65536: Page not found or content error");
}

TEST(PageImages, PixelExtentIsSinglePrecisionTruncatedAndSaturated) {
    // The cases show truncation toward zero, clamping to the int range, and NaN mapping to 0.
    EXPECT_EQ(pixel_extent(612.0f, 0.2), 122);          // 122.4
    EXPECT_EQ(pixel_extent(595.276f, 0.2), 119);        // 119.055
    EXPECT_EQ(pixel_extent(841.89f, 0.2), 168);         // 168.378
    EXPECT_EQ(pixel_extent(612.0f, -0.2), -122);        // toward zero
    EXPECT_EQ(pixel_extent(612.0f, 1e30), 2147483647);  // saturates
    EXPECT_EQ(pixel_extent(612.0f, -1e30), -2147483647 - 1);
    EXPECT_EQ(pixel_extent(612.0f, std::nan("")), 0);
}

// ---- rotation and visible box ----

struct Geometry {
    const char* file;
    std::uint32_t index;
    float width, height;
    int rotation;
    std::array<float, 4> crop_box;
};

TEST(PageGeometry, RotationAndVisibleBoxOfCorpusPages) {
    // Width and height swap at 90 and 270 degrees, but the crop box does not. For example, a 612 ×
    // 792 crop box is shown as 792 × 612.
    const Geometry cases[] = {
        {"rotate-90-inherited.pdf", 0, 792, 612, 90, {0, 0, 612, 792}},  // /Rotate on the Pages node
        {"rotate-180.pdf", 0, 612, 792, 180, {0, 0, 612, 792}},
        {"rotate-270-no-contents.pdf", 0, 800, 600, 270, {0, 0, 600, 800}},
        {"rotate-mixed-20p.pdf", 1, 612, 792, 180, {0, 0, 612, 792}},
        {"rotate-mixed-20p.pdf", 2, 792, 612, 270, {0, 0, 612, 792}},
        {"rotate-mixed-20p.pdf", 3, 792, 612, 90, {0, 0, 612, 792}},
        {"mediabox-offset-cropbox.pdf", 1, 100, 100, 0, {50, 50, 150, 150}},
        {"mediabox-offset-cropbox.pdf", 3, 90, 90, 0, {60, 60, 150, 150}},  // crop box given reversed
        {"mediabox-offset-3p.pdf", 2, 255, 141, 0, {357, 490, 612, 631}},
        {"cropbox-5p.pdf", 1, 572, 732, 0, {10, 20, 582, 752}},
        {"cropbox-no-overlap.pdf", 0, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto info = open_pdf_direct(corpus(c.file));
        ASSERT_TRUE(info.ok()) << c.file;
        const PageSize& p = info->pages.at(c.index);
        EXPECT_EQ(p.width, c.width) << c.file << " page " << c.index;
        EXPECT_EQ(p.height, c.height) << c.file << " page " << c.index;
        EXPECT_EQ(p.rotation, c.rotation) << c.file << " page " << c.index;
        EXPECT_EQ(p.crop_box, c.crop_box) << c.file << " page " << c.index;
    }
}

// The page tree read without loading pages must agree with what PDFium says of each loaded
// page, on every page of the corpus.
TEST(PageGeometry, PageTreeReadingAgreesWithLoadedPages) {
    // Binds PDFium directly so that each loaded page can be compared with read_page_geometry,
    // which reads the page tree without loading pages.
    auto binding = PdfiumBinding::bind();
    ASSERT_TRUE(binding.ok()) << binding.error();
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(TAVREL_CORPUS_DIR)) {
        if (entry.path().extension() != ".pdf") continue;
        const std::string path = entry.path().string();
        auto doc = PdfiumDocument::open(binding.value(), path);
        auto tree = read_page_geometry(path);
        // A file is skipped when either side cannot read it or when the page counts differ.
        // compared counts only the pages actually checked.
        if (!doc || !tree || tree->size() != static_cast<std::size_t>(doc->page_count())) continue;
        for (int i = 0; i < doc->page_count(); ++i) {
            auto page = doc->load_page(i);
            if (!page) continue;
            float box[4];
            page->visible_box(box);
            const PageGeometry& g = (*tree)[static_cast<std::size_t>(i)];
            EXPECT_EQ(g.quarter_turns, page->quarter_turns()) << path << " page " << i;
            for (int k = 0; k < 4; ++k) EXPECT_EQ(g.visible_box[k], box[k]) << path << " page " << i;
            EXPECT_EQ(g.displayed_width, page->width()) << path << " page " << i;
            EXPECT_EQ(g.displayed_height, page->height()) << path << " page " << i;
            ++compared;
        }
    }
    // Requiring more than 300 compared pages ensures that the skips above have not quietly emptied
    // the test.
    EXPECT_GT(compared, 300);
}

// The mapping documented beside PageSize, checked against PDFium's own device-to-page
// conversion at the corners and an inner point of pages turned every way and offset.
TEST(PageGeometry, DocumentedMappingMatchesPdfium) {
    const char* files[] = {"rotate-mixed-20p.pdf", "rotate-90-inherited.pdf", "rotate-270-no-contents.pdf",
                           "mediabox-offset-cropbox.pdf", "mediabox-offset-3p.pdf", "cropbox-5p.pdf",
                           "annots-stamp-red.pdf"};
    for (const char* file : files) {
        auto info = open_pdf_direct(corpus(file));  // binds on its own: before ours
        ASSERT_TRUE(info.ok()) << file;
        auto binding = PdfiumBinding::bind();
        ASSERT_TRUE(binding.ok()) << binding.error();
        auto doc = PdfiumDocument::open(binding.value(), corpus(file));
        ASSERT_TRUE(doc.ok()) << file;
        for (const PageSize& p : info->pages) {
            auto page = doc->load_page(static_cast<int>(p.index));
            ASSERT_TRUE(page.ok());
            // L, B, R and T are the left, bottom, right and top edges of the visible box in page
            // coordinates.
            const float L = p.crop_box[0], B = p.crop_box[1], R = p.crop_box[2], T = p.crop_box[3];
            // Device pixels at one pixel per point, so (dx, dy) is also the displayed point.
            const int w = static_cast<int>(p.width), h = static_cast<int>(p.height);
            // Four corners plus one inner point, so a swapped or mirrored mapping shows up even
            // where the corners happen to agree.
            const int points[][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}, {w / 3, h / 4}};
            for (const auto& pt : points) {
                const double dx = pt[0], dy = pt[1];
                double x = 0, y = 0;
                // Computes the expected page point for each rotation. At 90 degrees, device x runs
                // up from B and device y runs right from L, so pixel (0,0) maps to (L, B).
                switch (p.rotation) {
                    case 0: x = L + dx, y = T - dy; break;
                    case 90: x = L + dy, y = B + dx; break;
                    case 180: x = R - dx, y = B + dy; break;
                    case 270: x = R - dy, y = T - dx; break;
                    default: FAIL() << "rotation " << p.rotation;
                }
                double px = 0, py = 0;
                page->device_to_page(w, h, pt[0], pt[1], px, py);
                // A tolerance of one point allows for rounding in PDFium's conversion.
                EXPECT_NEAR(px, x, 1.0) << file << " page " << p.index << " at " << dx << "," << dy;
                EXPECT_NEAR(py, y, 1.0) << file << " page " << p.index << " at " << dx << "," << dy;
            }
        }
    }
}

}  // namespace
}  // namespace tavrel::test
