// Flattening: stamps painted into page content exactly where viewers show the annotations,
// other annotations kept, no clash with the page's own resources.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_engine/stamp_writer.hpp"
#include "pdf_engine_test_support.hpp"

namespace tavrel::engine_test {
namespace {

QPDFObjectHandle form(QPDF& pdf, const std::string& dict, const std::string& content) {
    auto f = pdf.newStream(content);
    auto d = QPDFObjectHandle::parse(dict);
    for (const auto& key : d.getKeys()) f.getDict().replaceKey(key, d.getKey(key));
    return f;
}

QPDFObjectHandle stamp_annot(QPDF& pdf, const std::string& rect, QPDFObjectHandle appearance, int flags = 4) {
    auto a = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Stamp /Rect " + rect + " >>");
    auto ap = QPDFObjectHandle::newDictionary();
    ap.replaceKey("/N", appearance);
    a.replaceKey("/AP", ap);
    a.replaceKey("/F", QPDFObjectHandle::newInteger(flags));
    return pdf.makeIndirectObject(a);
}

// One 300 x 300 page that inherits its resources from the page tree, where /TvStamp1 is
// already a form the page's own content paints (a green square at 10..50). It carries a link,
// a stamp whose appearance box does not start at 0 0, a stamp with a turning /Matrix and a
// hidden stamp.
std::string write_fixture(const TempDir& dir) {
    QPDF pdf;
    pdf.emptyPDF();
    auto green = form(pdf, "<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] >>", "0 1 0 rg 0 0 40 40 re f\n");
    const std::string two_tone = "1 0 1 rg 10 25 60 15 re f\n0 1 1 rg 10 10 60 15 re f\n";
    auto offset_box = form(pdf, "<< /BBox [10 10 70 40] >>", two_tone);  // no /Type, no /Subtype
    auto turned = form(pdf, "<< /Type /XObject /Subtype /Form /BBox [10 10 70 40] /Matrix [0 1 -1 0 0 0] >>", two_tone);
    auto hidden = form(pdf, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>", "0 0 0 rg 0 0 10 10 re f\n");

    auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 300 300] >>");
    page.replaceKey("/Contents", pdf.newStream(std::string("q 1 0 0 1 10 10 cm /TvStamp1 Do Q\n")));
    auto annots = QPDFObjectHandle::newArray();
    annots.appendItem(pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [0 250 50 300] /Border [0 0 0] >>")));
    annots.appendItem(stamp_annot(pdf, "[100 100 160 130]", offset_box));
    annots.appendItem(stamp_annot(pdf, "[200 150 230 210]", turned));
    annots.appendItem(stamp_annot(pdf, "[20 200 30 210]", hidden, 2));
    page.replaceKey("/Annots", annots);
    QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
    auto resources = QPDFObjectHandle::newDictionary();
    auto xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/TvStamp1", green);
    resources.replaceKey("/XObject", xobjects);
    pdf.getRoot().getKey("/Pages").replaceKey("/Resources", resources);

    std::string path = dir.file("fixture.pdf");
    QPDFWriter writer(pdf, path.c_str());
    writer.write();
    return path;
}

// Share of pixels whose colour differs by more than a little between two renders.
double differing_share(const Raster& a, const Raster& b) {
    if (a.width != b.width || a.height != b.height) return 1;
    long differing = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a.rgb[i + k]) - int(b.rgb[i + k])));
        if (d > 48) ++differing;
    }
    return double(differing) / (a.width * a.height);
}

TEST(PdfEngineFlatten, PaintsStampsWhereViewersShowThemAndKeepsEverythingElse) {
    TempDir dir;
    std::string source = write_fixture(dir);
    SaveStamp added = two_tone_stamp(0, 120, 220, 60, 30, 30);  // turned 30 degrees
    std::string annotated = dir.file("annotated.pdf"), flat = dir.file("flat.pdf");
    ASSERT_TRUE(save_stamped_pdf(source, annotated, {added}).ok());
    ASSERT_TRUE(flatten_stamped_pdf(source, flat, {added}).ok());
    EXPECT_TRUE(qpdf_check(flat));

    QPDF pdf;
    pdf.processFile(flat.c_str());
    auto page = pdf.getAllPages().at(0);
    // The link and the hidden stamp stay; the three painted stamps are gone.
    auto annots = page.getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    ASSERT_EQ(annots.getArrayNItems(), 2);
    EXPECT_EQ(annots.getArrayItem(0).getKey("/Subtype").getName(), "/Link");
    EXPECT_EQ(annots.getArrayItem(1).getKey("/F").getIntValue(), 2);

    // Own content wrapped in q ... Q, then the stamps in /Annots order under fresh names.
    auto contents = page.getKey("/Contents");
    ASSERT_TRUE(contents.isArray());
    ASSERT_EQ(contents.getArrayNItems(), 3);
    EXPECT_EQ(stream_text(contents.getArrayItem(0)), "q\n");
    EXPECT_EQ(stream_text(contents.getArrayItem(1)), "q 1 0 0 1 10 10 cm /TvStamp1 Do Q\n");
    std::string last = stream_text(contents.getArrayItem(2));
    EXPECT_EQ(last.rfind("\nQ\nq\n", 0), 0u) << last;
    auto p2 = last.find("/TvStamp2 Do"), p3 = last.find("/TvStamp3 Do"), p4 = last.find("/TvStamp4 Do");
    EXPECT_TRUE(p2 != std::string::npos && p2 < p3 && p3 < p4 && p4 != std::string::npos) << last;
    // The box-offset appearance lands with its box corner on /Rect's corner.
    EXPECT_NE(last.find("1.000000 0 0 1.000000 90.0000 90.0000 cm\n/TvStamp2 Do"), std::string::npos) << last;

    auto xobjects = page.getKey("/Resources").getKey("/XObject");
    EXPECT_EQ(xobjects.getKeys(), (std::set<std::string>{"/TvStamp1", "/TvStamp2", "/TvStamp3", "/TvStamp4"}));
    EXPECT_EQ(xobjects.getKey("/TvStamp2").getDict().getKey("/Subtype").getName(), "/Form");

    // Rendered, the flattened page looks like the annotated one: same stamps, same places,
    // and the page's own green square drawn with its own form.
    for (Reader reader : {Reader::Pdftoppm, Reader::Mutool}) {
        SCOPED_TRACE(reader_name(reader));
        auto a = render_page(annotated, 0, reader, dir), f = render_page(flat, 0, reader, dir);
        ASSERT_TRUE(a && f);
        EXPECT_LT(differing_share(*a, *f), 0.002);
        auto g = find_color(*f, {0, 255, 0});
        EXPECT_EQ(g.minx, 10);
        EXPECT_EQ(g.maxy, 289);
        // The stamp with a turning /Matrix stands turned: magenta half on the left.
        Window turned_area{195, 85, 235, 155};
        auto m = find_color(*f, kMagenta, turned_area), c = find_color(*f, kCyan, turned_area);
        ASSERT_FALSE(m.empty() || c.empty());
        EXPECT_LT(m.cx(), c.cx());
        EXPECT_NEAR(std::min(m.minx, c.minx), 200, 1);
        EXPECT_NEAR(std::max(m.maxx, c.maxx) + 1, 230, 1);
    }
}

TEST(PdfEngineFlatten, SourceStampsAreFlattenedWithoutNewOnes) {
    TempDir dir;
    for (const char* file : {"annots-stamp-a4.pdf", "annots-stamp-ap-indirect.pdf", "annots-stamp-tracemonkey-p8.pdf"}) {
        SCOPED_TRACE(file);
        std::string annotated = dir.file(std::string("a-") + file), flat = dir.file(std::string("f-") + file);
        ASSERT_TRUE(save_stamped_pdf(corpus(file), annotated, {}).ok());
        ASSERT_TRUE(flatten_stamped_pdf(corpus(file), flat, {}).ok());
        EXPECT_TRUE(qpdf_check(flat));
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(flat.c_str());
        int page_index = 0, stamped_page = -1;
        for (auto page : pdf.getAllPages()) {
            auto annots = page.getKey("/Annots");
            if (annots.isArray()) {
                for (auto& a : annots.aitems()) EXPECT_FALSE(a.getKey("/Subtype").isNameAndEquals("/Stamp"));
            }
            if (page.getKey("/Contents").isArray() &&
                stream_text(page.getKey("/Contents").getArrayItem(0)) == "q\n" && stamped_page < 0)
                stamped_page = page_index;
            ++page_index;
        }
        ASSERT_GE(stamped_page, 0);
        auto a = render_page(annotated, stamped_page, Reader::Pdftoppm, dir);
        auto f = render_page(flat, stamped_page, Reader::Pdftoppm, dir);
        ASSERT_TRUE(a && f);
        EXPECT_LT(differing_share(*a, *f), 0.002);
    }
}

}  // namespace
}  // namespace tavrel::engine_test
